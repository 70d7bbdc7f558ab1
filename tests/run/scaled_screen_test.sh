#!/usr/bin/env bash
# The main window on a screen scaled to 200 % (QT_SCALE_FACTOR=2) in a large
# enough X server: it is 2480 x 1560 device pixels, wholly on the screen, and
# its picture is sharper than the 100 % picture blown up to the same size (a
# high-frequency measure: the mean absolute Laplacian of the grey picture).
# Both pictures land in $QV71T_SHOT_DIR (default: the work folder).
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin"
shot_at_scale() { # scale, picture: prints "width height x y" of the main window
    in_x_session 2600x1700 '
        scale=$1 shot=$2
        QT_SCALE_FACTOR=$scale QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" \
            >"$work/app-$scale.out" 2>&1 &
        app=$!
        window=$(wait_for_main_window) || { kill $app; exit 1; }
        xdotool mousemove 1 1 # no hover highlight or tooltip in the picture
        # The keyboard read to its end (selected profile and rate shown), then painted.
        wait_for_read "$work/app-$scale.out"
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$window")"
        import -window "$window" "$shot"
        "$bin/qv71t-keyboard" /kill
        wait $app
        echo "$WIDTH $HEIGHT $X $Y"
    ' "$1" "$2"
}
read -r w1 h1 _ _ < <(shot_at_scale 1 "$shots/scale-1.png") || true
read -r w2 h2 x2 y2 < <(shot_at_scale 2 "$shots/scale-2.png") || true
[ "${w1:-0}x${h1:-0}" = 1240x780 ] || fail "at 100 % the window is ${w1:-?}x${h1:-?}, not 1240x780"
[ "${w2:-0}x${h2:-0}" = 2480x1560 ] ||
    fail "at 200 % the window is ${w2:-?}x${h2:-?}, not 2480x1560: $(tail -n 20 "$work/app-2.out")"
[ "$x2" -ge 0 ] && [ "$y2" -ge 0 ] && [ $((x2 + w2)) -le 2600 ] && [ $((y2 + h2)) -le 1700 ] ||
    fail "at 200 % the window at $x2,$y2 does not fit on the 2600x1700 screen"

# A blurred copy: the 100 % picture blown up smoothly to 200 %.
convert "$shots/scale-1.png" -filter Triangle -resize 200% "$work/blown-up.png"
detail() {
    convert "$1" -colorspace Gray -define convolve:scale=1 -morphology Convolve Laplacian:0 \
        -evaluate Abs 0 -format "%[fx:mean*1000]" info:
}
sharp=$(detail "$shots/scale-2.png")
blurred=$(detail "$work/blown-up.png")
echo "detail at 200 %: $sharp, blown-up 100 %: $blurred"
awk -v s="$sharp" -v b="$blurred" 'BEGIN { exit !(s > 1.5 * b) }' ||
    fail "the 200 % picture ($sharp) is not sharper than the blown-up 100 % one ($blurred)"
echo "PASS"
