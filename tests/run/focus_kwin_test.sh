#!/usr/bin/env bash
# Profiles by application under KDE Plasma's compositor: a headless
# kwin_wayland with XWayland. The configurator loads its KWin script over
# the session bus and follows the focus that one-shot KWin scripts move
# between native Wayland windows (weston-terminal, gtk3-demo) and an XWayland
# one (xlogo): the rules for weston-terminal (profile 2) and xlogo (1, which
# KWin reports in lower case) with the fallback 0 show on the simulated
# keyboard, its own window changes nothing, and its script is unloaded when
# it ends.
source "$(dirname "$0")/wayland_desktop.sh"
run_as_desktop_user_on_own_bus "$@"
bin=$1
source "$(dirname "$0")/common.sh"
source "$session_helpers"
prepare_desktop_folders
require_programs kwin_wayland gdbus weston-terminal gtk3-demo xlogo Xwayland

write_app_profile_rules org.freedesktop.weston.wayland-terminal XLogo
start_simulated_keyboard "$bin" --active-profile 1

# kwin_wayland carries a file capability (cap_sys_resource) that a container
# may refuse; a copy has none.
cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
# The X sockets this user owns (the compositor's Xwayland's among them).
x_sockets() {
    local socket
    for socket in /tmp/.X11-unix/X*; do
        if [ -O "$socket" ]; then basename "$socket"; fi
    done | sort
}
x_sockets >"$work/x-before"
export WAYLAND_DISPLAY=qv71t-kwin-$$
QT_QPA_PLATFORM=offscreen "$work/kwin_wayland" --virtual --width 1280 --height 800 \
    --socket "$WAYLAND_DISPLAY" --xwayland --no-lockscreen --no-global-shortcuts \
    --no-kactivities >"$work/kwin.log" 2>&1 &
kwin_pid=$!
stop_all() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
    # KWin ends by its signal: its status says nothing of the test.
    kill "$kwin_pid" 2>/dev/null && wait "$kwin_pid" 2>/dev/null || true
    stop_simulated_keyboard_and_clean_up
}
trap stop_all EXIT
kwin_on_bus() { gdbus call --session --dest org.kde.KWin --object-path /Scripting \
    --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; }
wait_until kwin_on_bus || fail "KWin did not come onto the bus: $(tail -n 20 "$work/kwin.log")"
new_x_socket() { comm -13 "$work/x-before" <(x_sockets) | sed -n 's/^X\([0-9]*\)$/:\1/p' | head -n 1; }
DISPLAY=$(wait_for_output new_x_socket) || fail "KWin started no Xwayland: $(tail -n 20 "$work/kwin.log")"
export DISPLAY

# Runs the KWin script `$1` once.
scripts_run=0
run_kwin_script() {
    scripts_run=$((scripts_run + 1))
    local name="qv71t-test-$scripts_run" file="$work/kwin-script-$scripts_run.js"
    printf '%s\n' "$1" >"$file"
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$file" "$name" >/dev/null &&
        gdbus call --session --dest org.kde.KWin --object-path /Scripting \
            --method org.kde.kwin.Scripting.start >/dev/null
}
# Gives the focus to the window whose class is `$1` (case-insensitively).
focus_class() {
    run_kwin_script "
var clients = workspace.clientList();
for (var i = 0; i < clients.length; i++) {
    if (String(clients[i].resourceClass).toLowerCase() === \"${1,,}\") {
        workspace.activeClient = clients[i];
    }
}"
}
# Whether the configurator was told of the focus on class `$1`.
told_focus_on() { grep -qi "focus on $1\$" "$work/app.out"; }

weston-terminal >/dev/null 2>&1 &
gtk3-demo >/dev/null 2>&1 &
xlogo >/dev/null 2>&1 &
watch_focus_reports
start_configurator
grep -q "focus source: KWin script" "$work/app.out" ||
    fail "the configurator does not use its KWin script: $(tail -n 30 "$work/app.out")"
kwin_script_loaded() {
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.isScriptLoaded qv71t-keyboard-focus | grep -q true
}
kwin_script_loaded || fail "the configurator's KWin script is not loaded"
expect_doctor_focus "KWin script" none

# Moves the focus to class `$1` until the configurator is told of it (a
# window that is still opening may not take it yet).
move_focus() {
    local _ __
    for _ in $(seq 1 60); do
        focus_class "$1"
        for __ in 1 2 3 4 5; do
            told_focus_on "$1" && return 0
            sleep 0.2
        done
    done
    fail "the focus did not reach $1: $(tail -n 20 "$work/app.out")"
}
move_focus org.freedesktop.weston.wayland-terminal
expect_profile 2 weston-terminal
sleep 1.1 # one switch per second at most
move_focus gtk3-demo
expect_profile 0 "gtk3-demo (the fallback)"
sleep 1.1
move_focus xlogo
expect_profile 1 "xlogo (XWayland)"
expect_own_window_changes_nothing 1 "focus_class org.freedesktop.weston.wayland-terminal" \
    "focus_class org.qv71t.Keyboard"
sleep 1.1
move_focus org.freedesktop.weston.wayland-terminal
expect_profile 2 "weston-terminal again"

expect_reports_without_titles "the KWin script"

expect_forged_report_refused

end_configurator
kwin_script_loaded && fail "the configurator's KWin script is still loaded after its end"
echo "PASS"
