# Shared set-up of the whole-program tests: a private home and runtime folder,
# and no display, so each test starts from nothing and leaves nothing behind.
set -euo pipefail
work=$(mktemp -d -t qv71t-whole.XXXXXX)
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QV71T_VHID_DIR
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts the simulated keyboard of `$1/qv71t-sim` on the folder $work/vhid,
# with the remaining arguments; its control channel is the fifo $work/control,
# kept open on descriptor 3 ("echo unplug >&3"). Sets sim_pid; exports
# QV71T_VHID_DIR for the programs started afterwards. At exit the simulator is
# stopped and $work removed.
sim_pid=""
stop_simulated_keyboard_and_clean_up() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
start_simulated_keyboard() {
    local bin=$1
    shift
    trap stop_simulated_keyboard_and_clean_up EXIT
    mkdir -p "$work/vhid"
    mkfifo "$work/control"
    "$bin/qv71t-sim" --dir "$work/vhid" "$@" <"$work/control" >"$work/sim.out" 2>&1 &
    sim_pid=$!
    exec 3>"$work/control"
    for _ in $(seq 1 400); do
        grep -q '^ready' "$work/sim.out" && break
        sleep 0.05
    done
    grep -q '^ready' "$work/sim.out" || fail "the simulated keyboard did not start"
    export QV71T_VHID_DIR="$work/vhid"
}
