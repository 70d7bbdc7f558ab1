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
set +e
xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- bash -c '
    set -u
    source "$2"
    bin=$0 work=$1
    step() { echo "$1" >>"$work/steps"; }
    watcher() { "$bin/qv71t-test-sni-watcher" "$@"; }
    wait_for_line() { # file, pattern: up to 60 s
        for _ in $(seq 1 120); do
            grep -q "$2" "$1" 2>/dev/null && return 0
            sleep 0.5
        done
        return 1
    }
    watcher watch >"$work/watcher.out" 2>&1 &
    wait_for_line "$work/watcher.out" "^ready" || { step "no watcher"; exit 1; }

    QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" /Start >"$work/app.out" 2>&1 & app=$!
    wait_for_line "$work/watcher.out" "^registered " && step item-registered
    wait_for_line "$work/app.out" "main window shows profile" && step keyboard-read
    [ -z "$(visible_main_window)" ] && step start-hidden
    read -r _ service path < <(grep -m 1 "^registered " "$work/watcher.out")
    if [ -n "${service:-}" ]; then
        watcher click "$service" "$path" Open >>"$work/menu.out" 2>&1 && step clicked-open
        wait_for_main_window >/dev/null && step shown-by-menu-open
        watcher click "$service" "$path" Exit >>"$work/menu.out" 2>&1 && step clicked-exit
    fi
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
' "$bin" "$work" "$(dirname "$0")/screenshots.sh"
set -e
cat "$work/steps" 2>/dev/null || true
show() { cat "$work/watcher.out" "$work/menu.out" "$work/app.out" 2>/dev/null | tail -n 40; }
grep -qx item-registered "$work/steps" || fail "no status notifier item registered with the watcher: $(show)"
grep -qx keyboard-read "$work/steps" || fail "a /Start start did not read the keyboard: $(show)"
grep -qx start-hidden "$work/steps" || fail "with a watcher, a /Start start showed the main window"
grep -qx clicked-open "$work/steps" || fail "the item's menu has no Open: $(show)"
grep -qx shown-by-menu-open "$work/steps" || fail "the menu's Open did not show the main window"
grep -qx clicked-exit "$work/steps" || fail "the item's menu has no Exit: $(show)"
grep -qx "exit-ended 0" "$work/steps" || fail "the menu's Exit did not end the program with status 0: $(show)"
echo "PASS"
