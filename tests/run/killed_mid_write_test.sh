#!/usr/bin/env bash
# The configurator killed (SIGKILL) in the middle of writing the keyboard, in
# a real X server with a window manager (openbox) and a system tray (trayer),
# driven with xdotool against the simulated keyboard. A fixed set of kill
# points: during a restore (a file chosen in the real file dialog) and during
# Apply (reset to defaults, confirmed in its message box), right after the
# simulated keyboard's traffic log shows the given frame of the macro memory
# write (0a), the key matrix write (08) or the end of the transfer (02, when
# the program saves its working copy). After each kill a new start must come
# up cleanly, show what the keyboard really holds (its working copy is
# byte-identical to "qv71tctl backup" of the keyboard) and leave no damaged
# file and no temporary one in the user data folder.
bin=$1
source "$(dirname "$0")/common.sh"
start_simulated_keyboard "$bin" --active-profile 0 --log "$work/traffic.log"
# Every reply a little late, so that the program is still writing when it is killed.
echo "delay 15" >&3

# Two configurations to restore in turn, so that every restore changes the keyboard.
ctl() { "$bin/qv71tctl" "$@" >>"$work/ctl.out" 2>&1; }
ctl backup "$work/plain.kbp" || fail "qv71tctl backup failed"
ctl key set --profile 0 "Caps Lock" key:Esc &&
    ctl key set --profile 0 A disabled &&
    ctl key set --profile 1 B media:3 &&
    ctl key set --profile 2 C function:2 || fail "qv71tctl key set failed"
ctl backup "$work/changed.kbp" || fail "qv71tctl backup failed"

in_x_session 1400x900 '
    # Host-to-keyboard frames of command `$1` (two hex digits) in the traffic log so far.
    frames_of() { awk -v c="$1" "\$2 == \"in\" && substr(\$3, 7, 2) == c" "$work/traffic.log" | wc -l; }
    start_app() {
        QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" >"$1" 2>&1 & app=$!
        window=$(wait_for_main_window) && wait_for_read "$1"
    }

    start_window_manager
    start_tray_host || { step "no tray host"; exit 1; }

    file=changed
    for point in "restore 0a 1" "restore 08 4" "restore 08 16" "apply 0a 1" "apply 08 3" "apply 02 1"; do
        set -- $point
        what=$1 command=$2 nth=$3
        start_app "$work/app.out" || { step "$point: no start"; kill -9 $app; wait $app; continue; }
        before=$(frames_of "$command")
        if [ "$what" = restore ]; then
            # The main window menu: its first entry is Restore.
            click_layout CONTROL_MENU
            sleep 0.5
            xdotool key Down Return
            dialog=$(wait_for_window_titled "$(text_of MENU_1)") || { step "$point: no file dialog"; }
            xdotool windowactivate --sync "$dialog" key ctrl+a
            xdotool type --delay 20 "$work/$file.kbp"
            xdotool key Return
            [ $file = changed ] && file=plain || file=changed
        else
            click_layout FUNC_DEFAULT
            wait_for_other_active_window "$window" >/dev/null || step "$point: no question"
            xdotool key alt+y
        fi
        for _ in $(seq 1 1200); do
            [ $(($(frames_of "$command") - before)) -ge "$nth" ] && break
            sleep 0.05
        done
        if [ $(($(frames_of "$command") - before)) -ge "$nth" ]; then
            kill -9 $app
            step "$point: killed"
        else
            step "$point: never written"
            kill -9 $app
        fi
        wait $app 2>/dev/null

        # A new start after the kill.
        start_app "$work/restart.out" && step "$point: restarted"
        data=$(dirname "$(find "$work" -name "\$Profile0" | head -n 1)")
        # No temporary file; every profile file whole.
        leftovers=$(find "$data" -mindepth 1 \( -name ".*" -o -name "*.tmp" -o -name "*~" \))
        [ -z "$leftovers" ] && [ "$data" != . ] && step "$point: no temporary file"
        damaged=0
        for f in "$data"/*; do
            case $f in *.ini|*.userd) continue ;; esac
            [ -f "$f" ] || continue
            "$bin/qv71tctl" file check "$f" >/dev/null 2>&1 || { damaged=1; echo "damaged: $f" >>"$work/steps"; }
        done
        [ $damaged = 0 ] && step "$point: files whole"
        "$bin/qv71tctl" backup "$work/now.kbp" >/dev/null 2>&1 &&
            cmp -s "$data/\$Profile0" "$work/now.kbp" && step "$point: shows the keyboard"
        "$bin/qv71t-keyboard" /kill
        wait $app
        step "$point: ended $?"
    done
' || true
show_steps
for point in "restore 0a 1" "restore 08 4" "restore 08 16" "apply 0a 1" "apply 08 3" "apply 02 1"; do
    for expected in killed restarted "no temporary file" "files whole" "shows the keyboard" "ended 0"; do
        grep -qx "$point: $expected" "$work/steps" || {
            tail -20 "$work/app.out" "$work/restart.out" 2>/dev/null
            fail "missing step: $point: $expected"
        }
    done
done
echo "PASS"
