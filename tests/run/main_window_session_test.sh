#!/usr/bin/env bash
# The configurator against the simulated keyboard in a real X server with a
# window manager (openbox) and a system tray (trayer), driven with xdotool:
# a plain start shows the main window once the keyboard is found, an unplug
# hides it, a second copy shows it again, "/Kill" ends the first copy; a
# "/Start" start reads the keyboard and stays in the tray.
# Screenshots of each state land in $QV71T_SHOT_DIR (default: the work folder).
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin" --active-profile 1
in_x_session 1400x900 '
    start_window_manager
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
    wait_for_read "$work/start.out" && step start-read
    [ -z "$(visible_main_window)" ] && step start-hidden
    import -window root "$shots/start-in-tray.png"
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "start-ended $?"
' || true
show_steps
expect_step shown "the main window was not shown at start with the keyboard present"
expect_step hidden-after-unplug "unplugging the keyboard did not hide the main window"
expect_step "second-copy-ended 0" "the second copy did not end with 0"
expect_step shown-by-second-copy "the second copy did not show the main window"
expect_step "app-ended 0" "the configurator did not end cleanly after /Kill"
expect_step start-read "a /Start start did not read the keyboard"
expect_step start-hidden "a /Start start showed the main window"
expect_step "start-ended 0" "the /Start copy did not end cleanly after /Kill"
echo "PASS"
