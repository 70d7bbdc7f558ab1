#!/usr/bin/env bash
# Starts the configurator from a build folder. When no real keyboard is attached
# (and QV71T_VHID_DIR is not already set), a simulated keyboard is started for
# the session and the configurator talks to it over virtual HID sockets.
set -euo pipefail
bin=${1:?usage: run.sh BUILD_BIN_DIR}

real_keyboard_attached() {
    local uevent
    for uevent in /sys/class/hidraw/hidraw*/device/uevent; do
        [ -r "$uevent" ] || continue
        if grep -qiE '^HID_ID=[0-9a-f]+:(00000C45:00007903|0000320F:0000505B)$' "$uevent"; then
            return 0
        fi
    done
    return 1
}

sim_pid=""
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    if [ -n "${sim_dir:-}" ]; then
        rm -rf "$sim_dir"
    fi
}
trap cleanup EXIT

if [ -z "${QV71T_VHID_DIR:-}" ] && ! real_keyboard_attached; then
    sim_dir=$(mktemp -d -t qv71t-vhid.XXXXXX)
    echo "No QV71T keyboard attached: starting the simulated keyboard in $sim_dir"
    "$bin/qv71t-sim" --dir "$sim_dir" &
    sim_pid=$!
    for _ in $(seq 1 100); do
        compgen -G "$sim_dir/*.sock" >/dev/null && break
        sleep 0.05
    done
    export QV71T_VHID_DIR="$sim_dir"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting under a virtual X server (xvfb-run)."
    xvfb-run -a -s "-screen 0 1600x1000x24" "$bin/qv71t-keyboard" "${@:2}"
else
    "$bin/qv71t-keyboard" "${@:2}"
fi
