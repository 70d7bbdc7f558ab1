# Shared set-up of the whole-program tests: a private home and runtime folder,
# and no display, so each test starts from nothing and leaves nothing behind.
# The test sets `bin` (the programs' folder) before it sources this file.
set -euo pipefail
work=$(mktemp -d -t qv71t-whole.XXXXXX)
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QV71T_VHID_DIR
# Pictures the test takes land in $QV71T_SHOT_DIR (default: the work folder).
shots=${QV71T_SHOT_DIR:-$work/shots}
mkdir -p "$shots"
session_helpers="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/session.sh"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# At exit the simulated keyboard (if one was started) is stopped and $work removed.
sim_pid=""
stop_simulated_keyboard_and_clean_up() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop_simulated_keyboard_and_clean_up EXIT

# Starts the simulated keyboard of `$1/qv71t-sim` on the folder $work/vhid,
# with the remaining arguments; its control channel is the fifo $work/control,
# kept open on descriptor 3 ("echo unplug >&3"). Sets sim_pid; exports
# QV71T_VHID_DIR for the programs started afterwards.
start_simulated_keyboard() {
    local bin=$1
    shift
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

# Runs the bash code `$2` in a virtual X server whose screen is `$1` pixels
# ("1400x900"), with session.sh loaded, unset names as errors, and bin, work
# and shots as here; the remaining arguments are the code's "$@". With
# "--dbus" first the code runs on a private session bus too. Returns the
# code's status.
in_x_session() {
    local bus=()
    if [ "$1" = --dbus ]; then
        bus=(dbus-run-session --)
        shift
    fi
    local size=$1 code=$2
    shift 2
    xvfb-run -a -s "-screen 0 ${size}x24" "${bus[@]}" bash -c '
        set -u
        # What the session started and left running (a D-Bus watcher outlives
        # its bus) ends with it.
        trap "kill \$(jobs -p) 2>/dev/null" EXIT
        source "$1"
        bin=$2 work=$3 shots=$4
        shift 4
        '"$code" x-session "$session_helpers" "$bin" "$work" "$shots" "$@"
}

# Prints the steps the X session noted.
show_steps() {
    echo "steps:"
    cat "$work/steps" 2>/dev/null || true
}

# Fails unless the X session noted exactly the steps `$1` (separated by
# spaces), in that order; the program's output in $work/app.out is shown then.
expect_exact_steps() {
    [ "$(tr "\n" " " <"$work/steps" | sed "s/ $//")" = "$1" ] || {
        cat "$work/app.out"
        fail "steps differ from: $1"
    }
}

# Fails with the message `$2` unless the X session noted the step `$1`.
expect_step() {
    grep -qx "$1" "$work/steps" 2>/dev/null || fail "$2"
}
