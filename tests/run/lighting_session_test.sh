#!/usr/bin/env bash
# The lighting panel in the whole configurator, in a real X server with a
# window manager, against the simulated keyboard: a click on the lighting
# switch turns the lighting view on, then one effect of each family is set on
# the keyboard with qv71tctl and the keyboard's "lighting changed"
# notification makes the panel read it again. A picture of each state lands
# in $QV71T_SHOT_DIR (default: the work folder); each must differ from the
# one before, and the running preview must change the picture by itself.
# Last, Default (Yes) with the view on gives the keyboard the default lighting.
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin"
in_x_session 1400x900 '
    # Pictures of the window until one differs from `previous` (up to 60 s).
    shoot_change() {
        local name=$1 previous=$2
        for _ in $(seq 1 120); do
            import -window "$window" "$shots/$name.png"
            [ -z "$previous" ] && return 0
            pictures_differ "$shots/$name.png" "$previous" && return 0
            sleep 0.5
        done
        return 1
    }
    # The lighting switch: its picture changes when the view turns on.
    switch_area=52x24+40+113
    start_window_manager
    "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; exit 1; }
    # The first read of the keyboard keeps the window busy; a click then is not taken.
    wait_until_idle || { step "still busy"; exit 1; }
    shoot_change lighting-view-off "" && step view-off
    xdotool mousemove --window "$window" 66 125 click 1
    xdotool mousemove --window "$window" 640 632 # off every control: no hover look
    # The view turns on once the switch to the active profile has answered.
    for _ in $(seq 1 120); do
        import -window "$window" "$shots/lighting-view-on.png"
        pictures_differ "$shots/lighting-view-on.png" "$shots/lighting-view-off.png" $switch_area &&
            { step view-on; break; }
        sleep 0.5
    done
    previous="$shots/lighting-view-on.png"
    # The effect list names the mode the panel shows: its picture changes with each
    # mode (the running preview changes the rest of the window by itself).
    mode_area=250x30+40+150
    shoot_mode_change() {
        local name=$1 previous=$2
        for _ in $(seq 1 120); do
            import -window "$window" "$shots/$name.png"
            pictures_differ "$shots/$name.png" "$previous" $mode_area && return 0
            sleep 0.5
        done
        return 1
    }
    # Breathing, static, starlight, waterfall, four colours, radiance, user scheme,
    # and the wave again (the view starts on the wave).
    for mode in 5 6 10 12 17 18 20 1; do
        "$bin/qv71tctl" light set --mode $mode --speed 0 --multicolour on >/dev/null
        echo "notify 0x0401" >&3
        shoot_mode_change "lighting-mode$mode" "$previous" && step "mode$mode"
        previous="$shots/lighting-mode$mode.png"
    done
    # The wave runs by itself: a later picture differs.
    "$bin/qv71tctl" light set --mode 1 >/dev/null
    echo "notify 0x0401" >&3
    shoot_change lighting-wave-a "$previous" && shoot_change lighting-wave-b "$shots/lighting-wave-a.png" && step animates
    # Default (Yes) with the lighting view on gives the keyboard the default lighting.
    "$bin/qv71tctl" light set --mode 5 --brightness 5 --speed 9 --colour ff8000 --report-rate 3 >/dev/null
    echo "notify 0x0401" >&3
    shoot_mode_change lighting-before-default "$shots/lighting-wave-b.png"
    default_lighting() {
        "$bin/qv71tctl" light get --profile 0 >"$work/lighting.txt" 2>&1 &&
            grep -qx "mode *1" "$work/lighting.txt" && grep -qx "brightness *24" "$work/lighting.txt" &&
            grep -qx "speed *2" "$work/lighting.txt" && grep -qx "colour *00FF00" "$work/lighting.txt" &&
            grep -qx "report rate *0" "$work/lighting.txt"
    }
    default_lighting && step "not yet default"
    click_layout FUNC_DEFAULT
    if box=$(wait_for_other_active_window "$window"); then
        xdotool key alt+y
        wait_until default_lighting && step default-lighting
    fi
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "app-ended $?"
' || true
show_steps
expect_exact_steps "view-off view-on mode5 mode6 mode10 mode12 mode17 mode18 mode20 mode1 animates default-lighting app-ended 0"
echo "PASS"
