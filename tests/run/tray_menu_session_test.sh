#!/usr/bin/env bash
# The tray icon as a user works it, in a real X server with a window manager
# (openbox) and a system tray (trayer), driven with xdotool against the
# simulated keyboard: started with "/Start" the program reads the keyboard and
# stays in the tray; a double click on its icon shows the main window; Cancel
# hides it; the icon's menu (right click) opens it again with "Open"; "Exit"
# in the menu ends the program with status 0.
# Screenshots land in $QV71T_SHOT_DIR (default: the work folder), the open
# tray menu among them.
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin"
in_x_session 1400x900 '
    # Clicks with the left (1) or right (3) button in the middle of the tray icon.
    click_icon() {
        local geometry
        geometry=$(xdotool getwindowgeometry --shell "$icon" 2>/dev/null) || return 1
        eval "$geometry"
        xdotool mousemove --window "$icon" $((WIDTH / 2)) $((HEIGHT / 2)) click "$@"
    }
    # Clicks the menu item at `y` pixels from the top (negative: from the bottom).
    click_menu_item() {
        local menu geometry
        menu=$(wait_for_popup_menu) || return 1
        geometry=$(xdotool getwindowgeometry --shell "$menu" 2>/dev/null) || return 1
        eval "$geometry"
        local y=$1
        [ "$y" -lt 0 ] && y=$((HEIGHT + y))
        xdotool mousemove --window "$menu" $((WIDTH / 2)) "$y" click 1
    }
    start_window_manager
    start_tray_host || { step "no tray host"; exit 1; }

    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" /Start >"$work/app.out" 2>&1 & app=$!
    wait_for_read "$work/app.out" && step keyboard-read
    icon=$(wait_for_tray_icon) || { step "no tray icon"; kill $app; exit 1; }
    step icon-in-tray
    [ -z "$(visible_main_window)" ] && step start-hidden

    # Double click on the icon: Open.
    click_icon --repeat 2 --delay 80 1
    window=$(wait_for_main_window) && step shown-by-double-click
    read -r cancel_x cancel_y < <(layout_centre "$bin/Skins/Main.ini" CONTROL_CANCEL)
    xdotool mousemove --window "$window" "$cancel_x" "$cancel_y" click 1
    wait_until_hidden "$window" && step hidden-by-cancel

    # Right click: the menu; its first item is Open.
    click_icon 3
    menu=$(wait_for_popup_menu) && step menu-shown
    xdotool mousemove 700 500 # no item highlighted in the picture
    sleep 0.3 # the menu is mapped; let it finish drawing before the picture
    import -window root "$shots/tray-menu-desktop.png"
    [ -n "$menu" ] && import -window "$menu" "$shots/tray-menu.png"
    click_menu_item 12
    window=$(wait_for_main_window) && step shown-by-menu-open

    # Right click again: its last item is Exit.
    click_icon 3
    click_menu_item -12
    wait_for_end $app
    step "exit-ended $?"
' || true
show_steps
expect_step keyboard-read "a /Start start did not read the keyboard"
expect_step icon-in-tray "the program put no icon in the tray"
expect_step start-hidden "a /Start start showed the main window"
expect_step shown-by-double-click "a double click on the tray icon did not show the main window"
expect_step hidden-by-cancel "Cancel did not hide the main window"
expect_step menu-shown "a right click on the tray icon showed no menu"
expect_step shown-by-menu-open "the menu's Open did not show the main window"
expect_step "exit-ended 0" "the menu's Exit did not end the program with status 0"
echo "PASS"
