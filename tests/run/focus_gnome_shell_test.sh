#!/usr/bin/env bash
# Profiles by application under GNOME Shell: a headless Wayland Shell with
# XWayland, the program's extension installed for the user but off. The
# configurator says the extension is off and follows XWayland windows
# meanwhile; once the extension is enabled, the focus that
# a test extension moves between native Wayland windows (weston-terminal,
# gtk3-demo) and an XWayland one (xlogo) shows on the simulated keyboard
# through the rules for weston-terminal (profile 2) and xlogo (1) with the
# fallback 0, and the configurator's own window changes nothing.
source "$(dirname "$0")/wayland_desktop.sh"
run_as_desktop_user_on_own_bus "$@"
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
source "$session_helpers"
prepare_desktop_folders
require_programs gnome-shell gsettings gdbus dbus-daemon weston-terminal gtk3-demo xlogo Xwayland
extension=qv71t-keyboard-focus-gnome43@qv71t.org
mover=qv71t-test-focus-mover@qv71t.org
mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions"
cp -r "$here/../../packaging/gnome-shell/$extension" "$here/gnome-shell/$mover" \
    "$XDG_DATA_HOME/gnome-shell/extensions/"

write_app_profile_rules org.freedesktop.weston.wayland-terminal xlogo
start_simulated_keyboard "$bin" --active-profile 0

# The Shell needs some system bus: an empty one does.
dbus-daemon --config-file=/usr/share/dbus-1/session.conf \
    --address="unix:path=$XDG_RUNTIME_DIR/system-bus" --nofork >"$work/system-bus.log" 2>&1 &
system_bus_pid=$!
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/system-bus"
wait_until test -S "$XDG_RUNTIME_DIR/system-bus" || fail "the system bus did not start"
gsettings set org.gnome.shell enabled-extensions "['$mover']"

# The X sockets this user owns (the compositor's Xwayland's among them).
x_sockets() {
    local socket
    for socket in /tmp/.X11-unix/X*; do
        if [ -O "$socket" ]; then basename "$socket"; fi
    done | sort
}
x_sockets >"$work/x-before"
export WAYLAND_DISPLAY=qv71t-gnome-$$
gnome-shell --headless --wayland --virtual-monitor 1280x800 \
    --wayland-display "$WAYLAND_DISPLAY" >"$work/shell.log" 2>&1 &
shell_pid=$!
stop_all() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
    # The Shell sometimes ends its SIGTERM with a crash: its status says nothing of the test.
    kill "$shell_pid" 2>/dev/null && wait "$shell_pid" 2>/dev/null || true
    kill "$system_bus_pid" 2>/dev/null && wait "$system_bus_pid" 2>/dev/null || true
    stop_simulated_keyboard_and_clean_up
}
trap stop_all EXIT
# Gives the focus to the first window of class `$1`; fails when there is none.
activate() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/qv71t/TestFocusMover \
        --method org.qv71t.TestFocusMover.Activate "$1" 2>/dev/null | grep -q true
}
mover_ready() {
    gdbus introspect --session --dest org.gnome.Shell --object-path /org/qv71t/TestFocusMover \
        2>/dev/null | grep -q TestFocusMover
}
wait_until mover_ready || fail "GNOME Shell did not start with the test extension: $(tail -n 20 "$work/shell.log")"
new_x_socket() { comm -13 "$work/x-before" <(x_sockets) | sed -n 's/^X\([0-9]*\)$/:\1/p' | head -n 1; }
DISPLAY=$(wait_for_output new_x_socket) || fail "GNOME Shell offers no Xwayland"
export DISPLAY
xauthority() { ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1; }
XAUTHORITY=$(wait_for_output xauthority) || fail "GNOME Shell wrote no Xwayland authority"
export XAUTHORITY

weston-terminal >/dev/null 2>&1 &
gtk3-demo >/dev/null 2>&1 &
xlogo >/dev/null 2>&1 &
watch_focus_reports
start_configurator
grep -q "focus source: GNOME Shell extension" "$work/app.out" ||
    fail "the configurator does not use the GNOME Shell extension: $(tail -n 30 "$work/app.out")"
grep -q "GNOME Shell extension $extension: gnome-extension-off" "$work/app.out" ||
    fail "the configurator did not see the extension as off: $(tail -n 30 "$work/app.out")"

expect_doctor_focus "GNOME Shell extension" gnome-extension-off
# Whether the configurator was told of the focus on class `$1`.
told_focus_on() { grep -qi "focus on $1\$" "$work/app.out"; }
# Moves the focus to class `$1` until the configurator is told of it (a
# window that is still opening may not take it yet).
move_focus() {
    local _ __
    for _ in $(seq 1 60); do
        activate "$1" || true # the window may not be open yet
        for __ in 1 2 3 4 5; do
            told_focus_on "$1" && return 0
            sleep 0.2
        done
    done
    fail "the focus did not reach $1: $(tail -n 20 "$work/app.out") $(grep -i "js\|extension" "$work/shell.log" | tail -n 20)"
}
# Meanwhile the windows of X11 programs are followed through XWayland (the
# focus is given again while windows still opening may take it away).
for _ in $(seq 1 20); do
    activate xlogo || true
    for __ in 1 2 3 4 5 6 7 8; do
        [ "$(keyboard_profile)" = 1 ] && break 2
    done
done
expect_profile 1 "xlogo (XWayland, the extension off)"

# The user's consent, given through the Shell's own call (as the dialog does).
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.gnome.Shell.Extensions.EnableExtension "$extension" | grep -q true ||
    fail "the extension could not be enabled: $(tail -n 20 "$work/shell.log")"
expect_doctor_focus "GNOME Shell extension" none
# The Shell gives a new window the focus a while after it is mapped: the
# configurator's window, the last one opened, has it first.
own_window_focused() { grep -q "the configurator's own window has the focus" "$work/app.out"; }
for _ in $(seq 1 60); do
    activate org.qv71t.Keyboard || true
    own_window_focused && break
    sleep 0.5
done
own_window_focused || fail "the configurator's window never had the focus: $(tail -n 20 "$work/app.out")"
sleep 0.5
move_focus org.freedesktop.weston.wayland-terminal
expect_profile 2 weston-terminal
sleep 1.1 # one switch per second at most
move_focus gtk3-demo
expect_profile 0 "gtk3-demo (the fallback)"
sleep 1.1
move_focus xlogo
expect_profile 1 "xlogo (XWayland)"
expect_own_window_changes_nothing 1 "activate org.freedesktop.weston.wayland-terminal" \
    "activate org.qv71t.Keyboard"
sleep 1.1
move_focus org.freedesktop.weston.wayland-terminal
expect_profile 2 "weston-terminal again"
expect_reports_without_titles "the extension"

expect_forged_report_refused

end_configurator
echo "PASS"
