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
