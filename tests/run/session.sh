# Helpers of the whole-program tests inside the desktop session (in_x_session
# of common.sh loads them; the Wayland test sources them): the test's steps,
# waits for windows and log lines, pictures of the window and clicks on its
# controls.

# Notes a step the test reached; the test's end compares the list.
step() { echo "$1" >>"$work/steps"; }

# Waits (up to 60 s) until the file `$1` has a line matching `$2`.
wait_for_line() {
    for _ in $(seq 1 120); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.5
    done
    return 1
}

# Waits (up to 60 s) until the program writing the log `$1` has read the
# keyboard and shows a profile (it logs that with qv71t.app.info on).
wait_for_read() {
    wait_for_line "$1" "main window shows profile"
}

# Waits (up to 60 s) for the program `$1` to end by itself; one still running
# then is noted and killed. Returns its exit status.
wait_for_end() {
    for _ in $(seq 1 120); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$1" 2>/dev/null; then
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

# The busy bar under Apply, in the main window.
busy_area=100x12+900+704
# The main window `$window` is idle once the busy bar is an empty track (up to 60 s).
wait_until_idle() {
    for _ in $(seq 1 120); do
        import -window "$window" "$work/idle.png"
        [ "$(colours_in "$work/idle.png" "$busy_area")" = 1 ] && return 0
        sleep 0.5
    done
    return 1
}

# Prints the id of the active window once it is none of the windows given
# (up to 60 s): a dialog or message box that took the focus.
wait_for_other_active_window() {
    local active id other
    for _ in $(seq 1 120); do
        active=$(xdotool getactivewindow 2>/dev/null)
        other=${active:+yes}
        for id in "$@"; do [ "$active" = "$id" ] && other=""; done
        [ -n "$other" ] && { echo "$active"; return 0; }
        sleep 0.5
    done
    return 1
}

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

# Prints the id of the visible main window once it is mapped (up to 60 s).
wait_for_main_window() {
    local id
    for _ in $(seq 1 120); do
        id=$(visible_main_window)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    return 1
}

# Waits (up to 60 s) until the window `id` is no longer visible.
wait_until_hidden() {
    for _ in $(seq 1 120); do
        app_windows | awk '{print $1}' | grep -qx "$1" || return 0
        sleep 0.5
    done
    return 1
}

# Prints the id of the program's icon in the tray once the tray host has
# embedded it (up to 60 s): the program's only window of icon size.
wait_for_tray_icon() {
    local id
    for _ in $(seq 1 120); do
        id=$(app_windows | awk '$2 <= 64 && $3 <= 64 {print $1; exit}')
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    return 1
}

# Prints the id of the program's open popup menu (up to 30 s): a window that
# the window manager does not frame (override-redirect) and higher than a
# tooltip, which is the other such window.
wait_for_popup_menu() {
    local id h
    for _ in $(seq 1 60); do
        while read -r id _ h; do
            [ "$h" -ge 40 ] || continue
            xwininfo -id "$id" 2>/dev/null | grep -q "Override Redirect State: yes" && {
                echo "$id"
                return 0
            }
        done < <(app_windows)
        sleep 0.5
    done
    return 1
}

# The ids of the visible windows titled exactly `$1` (xdotool's patterns do
# not match every UTF-8 title, so titles are compared here).
windows_titled() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id"
    done
    return 0
}

# Prints the id of a visible window titled exactly `$1` (up to 60 s).
wait_for_window_titled() {
    local id
    for _ in $(seq 1 120); do
        id=$(windows_titled "$1" | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    return 1
}

# Waits (up to 60 s) until no visible window is titled `$1`.
wait_until_no_window_titled() {
    for _ in $(seq 1 120); do
        [ -z "$(windows_titled "$1")" ] && return 0
        sleep 0.5
    done
    return 1
}

# Waits (up to 60 s) until the window `$1` is no longer visible.
wait_until_gone() {
    for _ in $(seq 1 120); do
        xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.5
    done
    return 1
}

# Prints "x y", the centre of the layout entry `$2` ("x,y,w,h") of the skin
# file `$1`, relative to its window.
layout_centre() {
    grep -m1 "^$2=" "$1" | cut -d= -f2 | tr -d '\r' | awk -F, '{ print int($1 + $3 / 2), int($2 + $4 / 2) }'
}
