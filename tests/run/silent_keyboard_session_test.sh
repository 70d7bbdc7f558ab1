#!/usr/bin/env bash
# The window answers while the keyboard does not: with the lighting view on,
# the simulated keyboard stops answering; a click on the brightness slider
# and one on a report-rate button then wait for it on the keyboard session.
# Meanwhile the window still handles its events: it answers the window
# manager's ping (_NET_WM_PING, sent from outside) after each click, and the
# pointer over the third profile button gives it its hover look, both while
# the busy bar under Apply runs, that is, while the keyboard work is still
# waiting. The ping's answer times are printed. Pictures of the window land in
# $QV71T_SHOT_DIR (default: the work folder).
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin"
in_x_session 1400x900 '
    profile3_area=112x34+710+17
    slider_area=250x24+320+130
    start_window_manager
    "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; exit 1; }
    wait_until_idle || { step "still busy"; exit 1; }
    import -window "$window" "$work/view-off.png"
    xdotool mousemove --window "$window" 66 125 click 1
    xdotool mousemove --window "$window" 640 632
    # The view is on once the brightness slider shows.
    for _ in $(seq 1 120); do
        import -window "$window" "$work/view-on.png"
        pictures_differ "$work/view-off.png" "$work/view-on.png" $slider_area && { step view-on; break; }
        sleep 0.5
    done
    wait_until_idle || { step "still busy"; exit 1; }

    # Pings the window as the window manager does; the answer must come
    # while the keyboard work of the click `$1` still waits.
    ping_while_busy() {
        local took
        took=$("$bin/qv71t-test-wm-ping" "$window" 10000) || { step "no ping answer after $1"; return; }
        echo "_NET_WM_PING answered after the $1 in $took ms" >>"$work/pings"
        import -window "$window" "$work/ping.png"
        [ "$(colours_in "$work/ping.png" $busy_area)" != 1 ] && step "ping-answered-after-$1"
        return 0
    }

    echo "silent on" >&3
    xdotool mousemove --window "$window" 500 142 click 1
    ping_while_busy lighting-change
    xdotool mousemove --window "$window" 207 682 click 1
    ping_while_busy report-rate
    import -window "$window" "$work/before-hover.png"
    xdotool mousemove --window "$window" 766 34
    for _ in $(seq 1 40); do
        import -window "$window" "$work/now.png"
        busy=$(colours_in "$work/now.png" $busy_area)
        if pictures_differ "$work/before-hover.png" "$work/now.png" $profile3_area; then
            [ "$busy" != 1 ] && step answers-while-busy
            cp "$work/view-on.png" "$shots/silent-keyboard-view-on.png"
            cp "$work/now.png" "$shots/silent-keyboard-answers.png"
            break
        fi
        # The keyboard work ended before the window answered.
        [ "$busy" = 1 ] && { step "no answer while busy"; break; }
    done
    echo "silent off" >&3
    wait_until_idle || step "still busy at the end"
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "app-ended $?"
' || true
show_steps
echo "pings:"; cat "$work/pings" 2>/dev/null
expect_exact_steps "view-on ping-answered-after-lighting-change ping-answered-after-report-rate answers-while-busy app-ended 0"
echo "PASS"
