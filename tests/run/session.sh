# Helpers of the whole-program tests inside the desktop session (in_x_session
# of common.sh loads them; the Wayland test sources them): the test's steps,
# waits for windows and log lines, pictures of the window and clicks on its
# controls.

# Notes a step the test reached; the test's end compares the list.
step() { echo "$1" >>"$work/steps"; }

# Every wait looks twice a second for up to 60 s: sanitized builds on a busy
# machine start slowly.

# Waits until the command succeeds.
wait_until() {
    for _ in $(seq 1 120); do
        "$@" && return 0
        sleep 0.5
    done
    return 1
}

# Waits until the command prints something, and prints its first line.
wait_for_output() {
    local out
    for _ in $(seq 1 120); do
        out=$("$@" | head -n 1)
        [ -n "$out" ] && { echo "$out"; return 0; }
        sleep 0.5
    done
    return 1
}

# Waits until the file `$1` has a line matching `$2`.
wait_for_line() {
    wait_until grep -q "$2" "$1" 2>/dev/null
}

# Waits until the program writing the log `$1` has read the keyboard and
# shows a profile (it logs that with qv71t.app.info on).
wait_for_read() {
    wait_for_line "$1" "main window shows profile"
}

# Waits for the program `$1` to end by itself; one still running then is
# noted and killed. Returns its exit status.
process_ended() { ! kill -0 "$1" 2>/dev/null; }
wait_for_end() {
    if ! wait_until process_ended "$1"; then
        step "still running after Exit"
        kill "$1"
    fi
    wait "$1"
}

# Starts openbox and waits (up to 5 s) until it has taken the screen.
start_window_manager() {
    openbox >/dev/null 2>&1 &
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && return 0
        sleep 0.05
    done
    return 1
}

# The text of `key` in the program's language file `$2` (0409, the default, or 0804).
text_of() {
    grep -m1 "^$1=" "$bin/Lang${2:-0409}.ini" | cut -d= -f2- | tr -d "\r\""
}

# Clicks the main window `$window` in the middle of its layout entry `$1`.
click_layout() {
    xdotool mousemove --window "$window" $(layout_centre "$bin/Skins/Main.ini" "$1") click 1
}

# Unique colours of a part of a picture ("WxH+X+Y").
colours_in() { convert "$1" -crop "$2" +repage -format %k info:; }

# Whether two pictures differ, within the part `$3` ("WxH+X+Y") when given.
pictures_differ() {
    convert "$1" -crop "${3:-100%}" +repage "$work/differ-a.png"
    convert "$2" -crop "${3:-100%}" +repage "$work/differ-b.png"
    [ "$(compare -metric AE "$work/differ-a.png" "$work/differ-b.png" null: 2>&1)" != "0" ]
}

# The busy bar under Apply, in the main window.
busy_area=100x12+900+704
# The main window `$window` is idle once the busy bar is an empty track.
main_window_idle() {
    import -window "$window" "$work/idle.png"
    [ "$(colours_in "$work/idle.png" "$busy_area")" = 1 ]
}
wait_until_idle() { wait_until main_window_idle; }

# The active window when it is none of the windows given.
other_active_window() {
    local active id
    active=$(xdotool getactivewindow 2>/dev/null) || return 0
    for id in "$@"; do [ "$active" = "$id" ] && return 0; done
    echo "$active"
}
# Prints the id of the active window once it is none of the windows given:
# a dialog or message box that took the focus.
wait_for_other_active_window() { wait_for_output other_active_window "$@"; }

# Pixels of exactly `colour` ("#RRGGBB") in the picture `shot`.
colour_count() {
    convert "$1" -format %c histogram:info: | grep -i "$2" | awk '{print $1+0}' | head -n 1
}

# Screenshots until the colour shows (up to 60 s: sanitized builds on a busy
# machine start slowly); prints the pixel count of the last screenshot.
wait_for_colour() {
    local shot=$1 colour=$2 count=0
    for _ in $(seq 1 120); do
        import -window root "$shot"
        count=$(colour_count "$shot" "$colour")
        [ "${count:-0}" -gt 50 ] && break
        sleep 0.5
    done
    echo "${count:-0}"
}

# Starts a tray host (trayer) and waits until its window is there (unmapped
# while it holds no icon: it is looked for mapped or not). A trayer that ended
# or never showed a window within 20 s is started again, up to three times.
start_tray_host() {
    local pid
    for _ in 1 2 3; do
        trayer --edge top --align right --widthtype request --height 32 --transparent false \
            >/dev/null 2>&1 &
        pid=$!
        for _ in $(seq 1 40); do
            xdotool search --classname trayer >/dev/null 2>&1 && return 0
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.5
        done
        kill "$pid" 2>/dev/null
    done
    return 1
}

# The configurator's visible windows as "id width height". The tray icon and
# the tray menu carry the program's name too; their sizes tell them apart.
# A window may vanish between the search and the question: it is skipped.
app_windows() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^qv71t-keyboard$' 2>/dev/null); do
        xdotool getwindowgeometry --shell "$id" 2>/dev/null |
            awk -F= -v id="$id" '/^WIDTH/ {w = $2} /^HEIGHT/ {h = $2} END {if (w != "") print id, w, h}'
    done
}

# Prints the id of the visible main window, if any (the skinned window is far
# larger than the tray icon or a menu).
visible_main_window() {
    app_windows | awk '$2 >= 400 && $3 >= 300 {print $1; exit}'
}

# Prints the id of the visible main window once it is mapped.
wait_for_main_window() { wait_for_output visible_main_window; }

# Whether the configurator's window `$1` is not (or no longer) visible.
app_window_hidden() { ! app_windows | awk '{print $1}' | grep -qx "$1"; }
wait_until_hidden() { wait_until app_window_hidden "$1"; }

# The program's icon in the tray once the tray host has embedded it: the
# program's only window of icon size.
tray_icon() { app_windows | awk '$2 <= 64 && $3 <= 64 {print $1; exit}'; }
wait_for_tray_icon() { wait_for_output tray_icon; }

# The program's open popup menu: a window that the window manager does not
# frame (override-redirect) and higher than a tooltip, which is the other
# such window.
popup_menu() {
    local id h
    while read -r id _ h; do
        [ "$h" -ge 40 ] || continue
        xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" && echo "$id"
    done < <(app_windows)
}
wait_for_popup_menu() { wait_for_output popup_menu; }

# The ids of the visible windows titled exactly `$1` (xdotool's patterns do
# not match every UTF-8 title, so titles are compared here).
windows_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
    done
    return 0
}

# Prints the id of a visible window titled exactly `$1`.
wait_for_window_titled() { wait_for_output windows_titled "$1"; }

no_window_titled() { [ -z "$(windows_titled "$1")" ]; }
wait_until_no_window_titled() { wait_until no_window_titled "$1"; }

# The first window whose class name is exactly `$1`. A window that vanishes
# while xdotool looks makes it fail (BadWindow); the next try gets past it.
window_of_class() { xdotool search --classname "^$1\$" 2>/dev/null | head -n 1; }
wait_for_window_of_class() { wait_for_output window_of_class "$1"; }

# Whether the window `$1` (of any program) is not visible.
window_gone() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }
wait_until_gone() { wait_until window_gone "$1"; }

# Prints "x y", the centre of the layout entry `$2` ("x,y,w,h") of the skin
# file `$1`, relative to its window.
layout_centre() {
    grep -m1 "^$2=" "$1" | cut -d= -f2 | tr -d '\r' | awk -F, '{ print int($1 + $3 / 2), int($2 + $4 / 2) }'
}
