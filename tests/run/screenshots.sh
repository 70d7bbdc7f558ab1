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

# Waits (up to 60 s) for a tray host (trayer) to take the tray selection.
wait_for_tray_host() {
    for _ in $(seq 1 120); do
        xdotool search --onlyvisible --classname trayer >/dev/null 2>&1 && return 0
        sleep 0.5
    done
    return 1
}

# Prints the id of the visible main window once it is mapped (up to 60 s).
wait_for_main_window() {
    local id
    for _ in $(seq 1 120); do
        id=$(xdotool search --onlyvisible --name '^QV71T RurarIZE Keyboard$' 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.5
    done
    return 1
}

# Waits (up to 60 s) until the window `id` is no longer visible.
wait_until_hidden() {
    for _ in $(seq 1 120); do
        xdotool search --onlyvisible --name '^QV71T RurarIZE Keyboard$' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.5
    done
    return 1
}
