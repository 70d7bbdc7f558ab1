#!/usr/bin/env bash
# The configurator after a first read of the keyboard that failed (its macro
# memory never answers), in a real X server with a window manager (openbox)
# and a system tray (trayer), driven with xdotool against the simulated
# keyboard. The working configuration is then the empty one, which is not
# the user's:
# - Default says why it cannot reset now, asks nothing (Yes pressed anyway)
#   and writes neither keys nor macros to the keyboard;
# - Backup says why, without a file dialog, and writes no file.
# Pictures of both messages land in $QV71T_SHOT_DIR (default: the work folder).
bin=$1
source "$(dirname "$0")/common.sh"
start_simulated_keyboard "$bin" --mute 9:1:0 --log "$work/traffic.log"

in_x_session 1400x900 '
    # Host-to-keyboard frames that write keys (08) or macros (0a).
    writes() { awk "\$2 == \"in\" && (substr(\$3, 7, 2) == \"08\" || substr(\$3, 7, 2) == \"0a\")" \
        "$work/traffic.log" | wc -l; }
    start_window_manager
    start_tray_host || { step "no tray host"; exit 1; }
    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 & app=$!
    window=$(wait_for_main_window) || { step "no main window"; kill $app; exit 1; }
    wait_until_idle || step "still busy"
    xdotool windowactivate --sync "$window"

    before=$(writes)
    click_layout FUNC_DEFAULT
    if box=$(wait_for_other_active_window "$window"); then
        import -window "$box" "$shots/not-loaded-default.png"
        step "default: said why"
        xdotool key alt+y # Yes, were it the question
        xdotool key Return
        wait_until_gone "$box" && step "default: closed"
    fi
    wait_until_idle
    [ "$(writes)" = "$before" ] && step "default: nothing written"

    xdotool windowactivate --sync "$window"
    click_layout CONTROL_MENU
    sleep 0.5 # the menu maps
    xdotool key Down Down Return # Restore, Backup
    if box=$(wait_for_other_active_window "$window"); then
        [ "$(xdotool getwindowname "$box")" != "$(text_of MENU_2)" ] && step "backup: no file dialog"
        import -window "$box" "$shots/not-loaded-backup.png"
        xdotool key Return
        wait_until_gone "$box" && step "backup: closed"
    fi
    [ -z "$(find "$work" -name "*.kbp")" ] && step "backup: no file"
    "$bin/qv71t-keyboard" /kill
    wait $app
    step "app-ended $?"
' || true
show_steps
expect_exact_steps "default: said why default: closed default: nothing written backup: no file dialog backup: closed backup: no file app-ended 0"
echo "PASS"
