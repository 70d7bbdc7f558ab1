#!/usr/bin/env bash
# The tray through a StatusNotifierWatcher (KDE, GNOME with the AppIndicator
# extension, many panels) instead of an XEmbed tray: on a private session bus
# with a stand-in watcher and no XEmbed tray host, the configurator started with
# "/Start" registers a status notifier item and stays hidden; the item's menu,
# worked over com.canonical.dbusmenu as a panel works it, shows the main window
# with "Open" and ends the program with status 0 with "Exit".
bin=$1
source "$(dirname "$0")/common.sh"

start_simulated_keyboard "$bin"
in_x_session --dbus 1400x900 '
    watcher() { "$bin/qv71t-test-sni-watcher" "$@"; }
    "$bin/qv71t-test-sni-watcher" watch >"$work/watcher.out" 2>&1 &
    wait_for_line "$work/watcher.out" "^ready" || { step "no watcher"; exit 1; }

    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" /Start >"$work/app.out" 2>&1 & app=$!
    wait_for_line "$work/watcher.out" "^registered " && step item-registered
    wait_for_read "$work/app.out" && step keyboard-read
    [ -z "$(visible_main_window)" ] && step start-hidden
    read -r _ service path < <(grep -m 1 "^registered " "$work/watcher.out")
    if [ -n "${service:-}" ]; then
        watcher click "$service" "$path" Open >>"$work/menu.out" 2>&1 && step clicked-open
        wait_for_main_window >/dev/null && step shown-by-menu-open
        watcher click "$service" "$path" Exit >>"$work/menu.out" 2>&1 && step clicked-exit
    fi
    wait_for_end $app
    step "exit-ended $?"
' || true
show_steps
show() { cat "$work/watcher.out" "$work/menu.out" "$work/app.out" 2>/dev/null | tail -n 40; }
expect_step item-registered "no status notifier item registered with the watcher: $(show)"
expect_step keyboard-read "a /Start start did not read the keyboard: $(show)"
expect_step start-hidden "with a watcher, a /Start start showed the main window"
expect_step clicked-open "the item's menu has no Open: $(show)"
expect_step shown-by-menu-open "the menu's Open did not show the main window"
expect_step clicked-exit "the item's menu has no Exit: $(show)"
expect_step "exit-ended 0" "the menu's Exit did not end the program with status 0: $(show)"
echo "PASS"
