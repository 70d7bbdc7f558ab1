#!/usr/bin/env bash
# The lighting panel in the whole configurator, in a real X server with a
# window manager, against the simulated keyboard: a click on the lighting
# switch turns the lighting view on, then one effect of each family is set on
# the keyboard with qv71tctl and the keyboard's "lighting changed"
# notification makes the panel read it again. A picture of each state lands
# in $QV71T_SHOT_DIR (default: the work folder); each must differ from the
# one before, and the running preview must change the picture by itself.
bin=$1
source "$(dirname "$0")/common.sh"
shots=${QV71T_SHOT_DIR:-$work/shots}
mkdir -p "$shots"

start_simulated_keyboard "$bin"
set +e
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    set -u
    source "$3"
    bin=$0 work=$1 shots=$2
    step() { echo "$1" >>"$work/steps"; }
    # Pictures of the window until one differs from `previous` (up to 60 s).
    shoot_change() {
        local name=$1 previous=$2
        for _ in $(seq 1 120); do
            import -window "$window" "$shots/$name.png"
            [ -z "$previous" ] && return 0
            [ "$(compare -metric AE "$shots/$name.png" "$previous" null: 2>&1)" != "0" ] && return 0
            sleep 0.5
        done
        return 1
    }
    openbox >/dev/null 2>&1 &
    "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; exit 1; }
    sleep 0.5 # let the window manager finish mapping before the picture
    shoot_change lighting-view-off "" && step view-off
    xdotool mousemove --window "$window" 66 125 click 1
    shoot_change lighting-view-on "$shots/lighting-view-off.png" && step view-on
    previous="$shots/lighting-view-on.png"
    # Wave, breathing, static rings, starlight, waterfall, four colours, radiance, user scheme.
    for mode in 1 5 6 10 12 17 18 20; do
        "$bin/qv71tctl" light set --mode $mode --speed 0 --multicolour on >/dev/null
        echo "notify 0x0401" >&3
        shoot_change "lighting-mode$mode" "$previous" && step "mode$mode"
        previous="$shots/lighting-mode$mode.png"
    done
    # The wave runs by itself: a later picture differs.
    "$bin/qv71tctl" light set --mode 1 >/dev/null
    echo "notify 0x0401" >&3
    shoot_change lighting-wave-a "$previous" && shoot_change lighting-wave-b "$shots/lighting-wave-a.png" && step animates
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "app-ended $?"
' "$bin" "$work" "$shots" "$(dirname "$0")/screenshots.sh"
set -e
echo "steps:"; cat "$work/steps" 2>/dev/null
expected="view-off view-on mode1 mode5 mode6 mode10 mode12 mode17 mode18 mode20 animates app-ended 0"
[ "$(tr "\n" " " <"$work/steps" | sed "s/ $//")" = "$expected" ] || { cat "$work/app.out"; fail "steps differ from: $expected"; }
echo "PASS"
