#!/usr/bin/env bash
# The configurator against the simulated keyboard in a real X server with a
# window manager (openbox) and a system tray (trayer), driven with xdotool:
# a plain start shows the main window once the keyboard is found, an unplug
# hides it, a second copy shows it again, "/Kill" ends the first copy; a
# "/Start" start reads the keyboard and stays in the tray.
# Screenshots of each state land in $QV71T_SHOT_DIR (default: the work folder).
bin=$1
source "$(dirname "$0")/common.sh"
shots=${QV71T_SHOT_DIR:-$work/shots}
mkdir -p "$shots"

start_simulated_keyboard "$bin" --active-profile 1
set +e
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    set -u
    source "$3"
    bin=$0 work=$1 shots=$2
    step() { echo "$1" >>"$work/steps"; }
    openbox >/dev/null 2>&1 &
    start_tray_host
    "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; exit 1; }
    step shown
    xdotool mousemove 1 1 # no hover highlight or tooltip in the picture
    sleep 0.5 # let the window manager finish mapping before the picture
    import -window root "$shots/main-window-desktop.png"
    import -window "$window" "$shots/main-window.png"
    echo unplug >&3
    wait_until_hidden "$window" && step hidden-after-unplug
    import -window root "$shots/unplugged-tray-only.png"
    echo replug >&3
    # The keyboard is back, the window stays in the tray until asked for.
    "$bin/qv71t-keyboard" >"$work/second.out" 2>&1
    step "second-copy-ended $?"
    window=$(wait_for_main_window) && step shown-by-second-copy
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "app-ended $?"

    # "/Start": the keyboard is read, the window stays in the tray.
    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" /Start >"$work/start.out" 2>&1 & app=$!
    for _ in $(seq 1 120); do
        grep -q "main window shows profile" "$work/start.out" && break
        sleep 0.5
    done
    grep -q "main window shows profile" "$work/start.out" && step start-read
    [ -z "$(visible_main_window)" ] && step start-hidden
    import -window root "$shots/start-in-tray.png"
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "start-ended $?"
' "$bin" "$work" "$shots" "$(dirname "$0")/screenshots.sh"
set -e
cat "$work/steps" 2>/dev/null || true
grep -qx shown "$work/steps" || fail "the main window was not shown at start with the keyboard present"
grep -qx hidden-after-unplug "$work/steps" || fail "unplugging the keyboard did not hide the main window"
grep -qx "second-copy-ended 0" "$work/steps" || fail "the second copy did not end with 0"
grep -qx shown-by-second-copy "$work/steps" || fail "the second copy did not show the main window"
grep -qx "app-ended 0" "$work/steps" || fail "the configurator did not end cleanly after /Kill"
grep -qx start-read "$work/steps" || fail "a /Start start did not read the keyboard"
grep -qx start-hidden "$work/steps" || fail "a /Start start showed the main window"
grep -qx "start-ended 0" "$work/steps" || fail "the /Start copy did not end cleanly after /Kill"
echo "PASS"
