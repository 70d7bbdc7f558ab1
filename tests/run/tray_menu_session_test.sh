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
shots=${QV71T_SHOT_DIR:-$work/shots}
mkdir -p "$shots"

start_simulated_keyboard "$bin"
set +e
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
    set -u
    source "$3"
    bin=$0 work=$1 shots=$2
    step() { echo "$1" >>"$work/steps"; }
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
    openbox >/dev/null 2>&1 &
    start_tray_host || { step "no tray host"; exit 1; }

    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" /Start >"$work/app.out" 2>&1 & app=$!
    for _ in $(seq 1 120); do
        grep -q "main window shows profile" "$work/app.out" && break
        sleep 0.5
    done
    grep -q "main window shows profile" "$work/app.out" && step keyboard-read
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
    for _ in $(seq 1 120); do
        kill -0 $app 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 $app 2>/dev/null; then
        step "still running after Exit"
        kill $app
    fi
    wait $app
    step "exit-ended $?"
' "$bin" "$work" "$shots" "$(dirname "$0")/screenshots.sh"
set -e
cat "$work/steps" 2>/dev/null || true
grep -qx keyboard-read "$work/steps" || fail "a /Start start did not read the keyboard"
grep -qx icon-in-tray "$work/steps" || fail "the program put no icon in the tray"
grep -qx start-hidden "$work/steps" || fail "a /Start start showed the main window"
grep -qx shown-by-double-click "$work/steps" || fail "a double click on the tray icon did not show the main window"
grep -qx hidden-by-cancel "$work/steps" || fail "Cancel did not hide the main window"
grep -qx menu-shown "$work/steps" || fail "a right click on the tray icon showed no menu"
grep -qx shown-by-menu-open "$work/steps" || fail "the menu's Open did not show the main window"
grep -qx "exit-ended 0" "$work/steps" || fail "the menu's Exit did not end the program with status 0"
echo "PASS"
