#!/usr/bin/env bash
# Profiles by application under a real wlroots compositor: a headless sway
# with XWayland. The configurator (a Qt program on Wayland) follows the focus
# through zwlr_foreign_toplevel_manager_v1 while swaymsg moves it between
# native Wayland windows (weston-terminal, gtk3-demo) and an XWayland one
# (xlogo): the rules for weston-terminal (profile 2) and xlogo (1) with the
# fallback 0 show
# on the simulated keyboard, and its own window changes nothing.
source "$(dirname "$0")/wayland_desktop.sh"
run_as_desktop_user_on_own_bus "$@"
bin=$1
source "$(dirname "$0")/common.sh"
source "$session_helpers"
prepare_desktop_folders
require_programs sway swaymsg weston-terminal gtk3-demo xlogo Xwayland

write_app_profile_rules org.freedesktop.weston.wayland-terminal xlogo
start_simulated_keyboard "$bin" --active-profile 1

printf 'output HEADLESS-1 resolution 1280x800\nxwayland force\n' >"$work/sway.conf"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
stop_all() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null || true
    kill "$sway_pid" 2>/dev/null && wait "$sway_pid" 2>/dev/null || true
    stop_simulated_keyboard_and_clean_up
}
trap stop_all EXIT
sway_socket() { ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n 1; }
SWAYSOCK=$(wait_for_output sway_socket) || fail "sway did not start: $(cat "$work/sway.log")"
export SWAYSOCK
# The displays sway gives its clients.
swaymsg exec 'echo "$WAYLAND_DISPLAY $DISPLAY" >"$XDG_RUNTIME_DIR/displays"' >/dev/null
wait_until test -s "$XDG_RUNTIME_DIR/displays" || fail "sway ran no command"
read -r WAYLAND_DISPLAY DISPLAY <"$XDG_RUNTIME_DIR/displays"
export WAYLAND_DISPLAY DISPLAY

# Whether a window matching the criteria `$1` is open.
has_window() { swaymsg -t get_tree | grep -q "$1"; }
swaymsg exec weston-terminal >/dev/null
swaymsg exec gtk3-demo >/dev/null
swaymsg exec xlogo >/dev/null
wait_until has_window '"app_id": "org.freedesktop.weston.wayland-terminal"' || fail "weston-terminal opened no window"
wait_until has_window '"app_id": "gtk3-demo"' || fail "gtk3-demo opened no window"
wait_until has_window '"class": "XLogo"' || fail "xlogo opened no window"

start_configurator
wait_until has_window '"app_id": "org.qv71t.Keyboard"' || fail "the configurator opened no window"
grep -q "focus source: wlroots foreign toplevels" "$work/app.out" ||
    fail "the configurator does not use the foreign toplevels: $(tail -n 30 "$work/app.out")"

expect_doctor_focus "wlroots foreign toplevels" none

focus() { swaymsg "$1 focus" >/dev/null; }
focus '[app_id="org.freedesktop.weston.wayland-terminal"]'
expect_profile 2 weston-terminal
sleep 1.1 # one switch per second at most
focus '[app_id="gtk3-demo"]'
expect_profile 0 "gtk3-demo (the fallback)"
sleep 1.1
focus '[class="XLogo"]'
expect_profile 1 "xlogo (XWayland)"
expect_own_window_changes_nothing 1 "focus [app_id=org.freedesktop.weston.wayland-terminal]" "focus [app_id=org.qv71t.Keyboard]"
sleep 1.1
focus '[app_id="org.freedesktop.weston.wayland-terminal"]'
expect_profile 2 "weston-terminal again"

end_configurator
echo "PASS"
