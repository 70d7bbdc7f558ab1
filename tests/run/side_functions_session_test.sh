#!/usr/bin/env bash
# The main window's side functions in the whole configurator, in a real X
# server with a window manager (openbox) and a system tray (trayer), driven
# with xdotool against the simulated keyboard:
# - Backup from the main window's menu through the real file dialog writes a
#   file byte-identical to "qv71tctl backup" of the same keyboard;
# - Restore's file dialog opens and, cancelled, changes nothing;
# - the profile manager (its button), the update dialog (the menu's entry) and
#   the about box (the tray menu) open and close;
# - pictures of the main window and of each of these windows, in English and
#   in Chinese, land in $QV71T_SHOT_DIR (ctest: build/<config>/screenshots/
#   side-functions; default: the work folder, removed afterwards).
bin=$1
source "$(dirname "$0")/common.sh"
start_simulated_keyboard "$bin" --active-profile 1

in_x_session 1400x900 '
    # Opens the main window menu and picks its entry number `$1` (1: Restore,
    # 2: Backup, 3: firmware update; the separator is skipped).
    menu_entry() {
        click_layout CONTROL_MENU
        sleep 0.5 # the menu maps
        for _ in $(seq 1 "$1"); do xdotool key Down; done
        xdotool key Return
    }
    shoot() { sleep 0.3; import -window "$2" "$shots/$1.png"; }

    start_window_manager
    start_tray_host || { step "no tray host"; exit 1; }

    for lang in 0409 0804; do
        case $lang in 0409) locale=en_US.UTF-8 name=en ;; *) locale=zh_CN.UTF-8 name=zh ;; esac
        # A first run for this user: the language follows the locale.
        export XDG_CONFIG_HOME="$work/config-$name"
        mkdir -p "$XDG_CONFIG_HOME"
        LANG=$locale LC_ALL=$locale QT_LOGGING_RULES=qv71t.app.info=true \
            "$bin/qv71t-keyboard" >"$work/app-$name.out" 2>&1 & app=$!
        caption=$(text_of MAIN_CAPTION $lang)
        window=$(wait_for_window_titled "$caption") || { step "$name: no main window"; kill $app; continue; }
        wait_for_read "$work/app-$name.out"
        xdotool mousemove 1 1 # no hover highlight or tooltip in the picture
        shoot "side-main-window-$name" "$window" && step "$name: main"

        # The profile manager, from its button; Esc closes it.
        click_layout FUNC_PROFILES
        if dialog=$(wait_for_window_titled "$(text_of PROFILE_TITLE $lang)"); then
            xdotool mousemove 1 1
            shoot "side-profile-manager-$name" "$dialog" && step "$name: profile manager"
            xdotool windowactivate --sync "$dialog" key Escape
            wait_until_no_window_titled "$(text_of PROFILE_TITLE $lang)" && step "$name: profile manager closed"
        fi

        # The update dialog, from the menu entry; Esc closes it.
        menu_entry 3
        if dialog=$(wait_for_window_titled "$(text_of UPDATE_TITLE $lang)"); then
            xdotool mousemove 1 1
            shoot "side-update-dialog-$name" "$dialog" && step "$name: update dialog"
            xdotool windowactivate --sync "$dialog" key Escape
            wait_until_no_window_titled "$(text_of UPDATE_TITLE $lang)" && step "$name: update dialog closed"
        fi

        # The about box, from the tray icon menu (Open, About, ...).
        # The window of trayer, mapped once it holds the icon, is named panel.
        tray=$(xdotool search --onlyvisible --name "^panel\$" 2>/dev/null | head -n 1)
        if [ -n "$tray" ]; then
            eval "$(xdotool getwindowgeometry --shell "$tray")"
            xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
            sleep 0.5
            xdotool key Down Down Return
            if dialog=$(wait_for_window_titled "$(text_of LANG_ABOUT_TITLE $lang)"); then
                shoot "side-about-box-$name" "$dialog" && step "$name: about box"
                xdotool windowactivate --sync "$dialog" key Escape
                wait_until_no_window_titled "$(text_of LANG_ABOUT_TITLE $lang)" && step "$name: about box closed"
            fi
        fi

        if [ $lang = 0409 ]; then
            # Restore: the real file dialog opens; cancelled, nothing happens.
            xdotool windowactivate --sync "$window"
            menu_entry 1
            if dialog=$(wait_for_window_titled "$(text_of MENU_1 $lang)"); then
                shoot "side-restore-file-dialog-$name" "$dialog"
                xdotool windowactivate --sync "$dialog" key Escape
                wait_until_no_window_titled "$(text_of MENU_1 $lang)" && step "restore cancelled"
            fi
            # Backup through the real file dialog: the name typed into it.
            menu_entry 2
            if dialog=$(wait_for_window_titled "$(text_of MENU_2 $lang)"); then
                shoot "side-backup-file-dialog-$name" "$dialog"
                xdotool windowactivate --sync "$dialog" key ctrl+a
                xdotool type --delay 20 "$work/backup-gui.kbp"
                xdotool key Return
                wait_until test -s "$work/backup-gui.kbp" && step "backup written"
                # Its message box says so and takes the focus; Return closes it.
                if box=$(wait_for_other_active_window "$window" "$dialog"); then
                    shoot "side-backup-reported-$name" "$box"
                    xdotool key Return
                    wait_until_gone "$box" && step "backup reported"
                fi
                "$bin/qv71tctl" backup "$work/backup-cli.kbp" >"$work/ctl.out" 2>&1 && step "qv71tctl backup"
            fi
        fi
        "$bin/qv71t-keyboard" /kill
        wait $app
        step "$name: ended $?"
    done
' || true
show_steps
for expected in "en: main" "en: profile manager" "en: profile manager closed" "en: update dialog" \
    "en: update dialog closed" "en: about box" "en: about box closed" "restore cancelled" \
    "backup written" "backup reported" "qv71tctl backup" "en: ended 0" \
    "zh: main" "zh: profile manager" "zh: profile manager closed" "zh: update dialog" \
    "zh: update dialog closed" "zh: about box" "zh: about box closed" "zh: ended 0"; do
    grep -qx "$expected" "$work/steps" || {
        cat "$work"/app-*.out 2>/dev/null | tail -20
        fail "missing step: $expected"
    }
done
cmp "$work/backup-gui.kbp" "$work/backup-cli.kbp" ||
    fail "the configurator's backup differs from qv71tctl's backup of the same keyboard"
echo "PASS"
