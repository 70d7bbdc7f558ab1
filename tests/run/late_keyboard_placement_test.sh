#!/usr/bin/env bash
# A start with no keyboard and no system tray, in a real X server with a
# window manager (openbox): the window shows at once, centred on the screen;
# the keyboard comes later. The tooltip of key A and the key dialog then show
# at key A, where the window really is (not as if it sat in the screen's
# top-left corner, which is where Qt believed a window that the window
# manager had placed by itself to be).
bin=$1
source "$(dirname "$0")/common.sh"
command -v xdotool >/dev/null || fail "xdotool is not installed"
command -v openbox >/dev/null || fail "openbox is not installed"

# The keyboard's folder is there, the keyboard is not (yet).
mkdir -p "$work/vhid"
export QV71T_VHID_DIR="$work/vhid"
in_x_session 1400x900 '
    start_window_manager
    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; exit 1; }
    step shown-without-keyboard
    # Where the window is ("x y"), as the X server says.
    place() {
        xdotool getwindowgeometry --shell "$1" | awk -F= "/^X=/ {x = \$2} /^Y=/ {y = \$2} END {print x, y}"
    }
    read -r wx wy < <(place "$window")
    echo "main window at $wx $wy" >>"$work/places"
    # Centred on the screen (1240 x 780 on 1400 x 900; no panel takes room).
    [ "$wx $wy" = "80 60" ] && step centred

    "$bin/qv71t-sim" --dir "$work/vhid" >"$work/sim.out" 2>&1 & sim=$!
    wait_for_read "$work/app.out" && step keyboard-read
    read -r kx ky kw kh < <(grep -m1 "^KEY_01E=" "$bin/Skins/Main.ini" | cut -d= -f2 | tr -d "\r" | tr , " ")
    kx=$((wx + kx)) ky=$((wy + ky))
    echo "key A at $kx $ky ${kw}x$kh" >>"$work/places"

    # The tooltip: just under the key, within its width (once the pointer
    # has left the window and no other tooltip shows).
    small_window() {
        app_windows | awk "\$2 < 200 && \$3 < 60 {print \$1; exit}"
    }
    no_small_window() { [ -z "$(small_window)" ]; }
    xdotool mousemove 1 1
    wait_until no_small_window
    xdotool mousemove --window "$window" $(layout_centre "$bin/Skins/Main.ini" KEY_01E)
    if tip=$(wait_for_output small_window); then
        read -r tx ty < <(place "$tip")
        echo "tooltip at $tx $ty" >>"$work/places"
        [ "$tx" -ge "$kx" ] && [ "$tx" -le $((kx + kw)) ] &&
            [ "$ty" -ge $((ky + kh)) ] && [ "$ty" -le $((ky + kh + 40)) ] && step tooltip-at-key
    fi

    # The key dialog: beside the key, not over it.
    click_layout KEY_01E
    dialog_window() {
        app_windows | awk -v main="$window" "\$1 != main && \$2 >= 400 && \$3 >= 300 {print \$1; exit}"
    }
    if dialog=$(wait_for_output dialog_window); then
        sleep 0.5 # the window manager maps it where the program placed it
        read -r dx dy < <(place "$dialog")
        echo "key dialog at $dx $dy" >>"$work/places"
        [ "$dx" -ge $((kx + kw)) ] && [ "$dx" -le $((kx + kw + 30)) ] && step dialog-beside-key
        import -window root "$shots/late-keyboard-key-dialog.png"
    fi
    kill $app $sim
    wait $app $sim
' || true
show_steps
cat "$work/places" 2>/dev/null || true
expect_step shown-without-keyboard "the window did not show without a keyboard and a tray"
expect_step centred "the window shown without a tray was not centred on the screen"
expect_step keyboard-read "the keyboard that came later was not read"
expect_step tooltip-at-key "key A's tooltip is not at key A"
expect_step dialog-beside-key "the key dialog is not beside key A"
echo "PASS"
