# Screenshot helpers of the whole-program tests (sourced inside the X session).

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
