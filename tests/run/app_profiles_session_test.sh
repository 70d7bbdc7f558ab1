#!/usr/bin/env bash
# Profiles by application in a real X server with a window manager: with the
# rule "xcalc:2" and the fallback 0 in the settings file, focusing an xcalc
# window makes profile 2 active on the simulated keyboard, and focusing
# another program's window brings profile 0 back. A picture of the desktop
# with the xcalc window lands in $QV71T_SHOT_DIR (default: the work folder).
bin=$1
source "$(dirname "$0")/common.sh"

cat >"$XDG_CONFIG_HOME/QV71T RurarIZE Keyboard.conf" <<'CONF'
[AppProfiles]
enabled=1
fallback=0
rule1=xcalc:2
CONF

start_simulated_keyboard "$bin" --active-profile 1
in_x_session 1400x900 '
    # The active profile the simulated keyboard reports on its control channel.
    keyboard_profile() {
        echo status >&3
        sleep 0.2
        grep -o "profile=[0-9]*" "$work/sim.out" | tail -n 1 | cut -d= -f2
    }
    wait_for_profile() {
        for _ in $(seq 1 60); do
            [ "$(keyboard_profile)" = "$1" ] && return 0
            sleep 0.3
        done
        return 1
    }
    # Gives `id` the focus through the window manager, as a click would.
    focus_window() {
        xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowactivate "$1"
    }
    start_window_manager
    start_tray_host
    QT_LOGGING_RULES="qv71t.appprofiles*.info=true;qv71t.app.info=true" \
        "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; exit 1; }
    step shown
    wait_for_read "$work/app.out"

    xclipboard >/dev/null 2>&1 & other=$!
    xcalc >/dev/null 2>&1 & calc=$!
    calc_window=$(wait_for_window_of_class xcalc)
    other_window=$(wait_for_window_of_class xclipboard)
    [ -n "$calc_window" ] && [ -n "$other_window" ] || { step "no test windows"; exit 1; }

    focus_window "$calc_window"
    wait_for_profile 2 && step xcalc-profile-2
    import -window root "$shots/app-profiles-xcalc.png"
    sleep 1.2 # one switch per second at most
    focus_window "$other_window"
    wait_for_profile 0 && step other-profile-0
    focus_window "$calc_window"
    wait_for_profile 2 && step xcalc-again-profile-2
    kill $calc $other 2>/dev/null

    "$bin/qv71t-keyboard" /kill
    wait $app
    step "app-ended $?"
' || true
show_steps
expect_step shown "the main window was not shown"
grep -qx xcalc-profile-2 "$work/steps" || { cat "$work/app.out" >&2; fail "focusing xcalc did not make profile 2 active"; }
grep -qx other-profile-0 "$work/steps" || { cat "$work/app.out" >&2; fail "focusing another window did not bring the fallback profile 0"; }
expect_step xcalc-again-profile-2 "focusing xcalc again did not make profile 2 active"
expect_step "app-ended 0" "the configurator did not end cleanly after /Kill"
echo "PASS"
