#!/usr/bin/env bash
# The configurator against the simulated keyboard in a real X server: the
# screenshot shows the keyboard connected; after an unplug it shows it gone.
bin=$1
source "$(dirname "$0")/common.sh"
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

connected_colour='#4CC38A'    # headline "Keyboard connected"
disconnected_colour='#E8A33C' # headline "No keyboard connected"

mkdir -p "$work/vhid"
mkfifo "$work/control"
"$bin/qv71t-sim" --dir "$work/vhid" --active-profile 1 <"$work/control" >"$work/sim.out" 2>&1 &
sim_pid=$!
exec 3>"$work/control"
for _ in $(seq 1 400); do
    grep -q '^ready' "$work/sim.out" && break
    sleep 0.05
done
grep -q '^ready' "$work/sim.out" || fail "the simulated keyboard did not start"

export QV71T_VHID_DIR="$work/vhid"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    source "$4"
    "$0/qv71t-keyboard" & app=$!
    wait_for_colour "$1/connected.png" "$2" >"$1/connected.count"
    echo unplug >&3
    wait_for_colour "$1/unplugged.png" "$3" >"$1/unplugged.count"
    # A second copy started with /Kill ends the first through its exit sequence.
    "$0/qv71t-keyboard" /kill
    wait $app
    echo "$?" >"$1/app.status"
' "$bin" "$work" "$connected_colour" "$disconnected_colour" "$(dirname "$0")/screenshots.sh"

connected=$(cat "$work/connected.count")
unplugged=$(cat "$work/unplugged.count")
echo "connected headline pixels: $connected, disconnected headline pixels after unplug: $unplugged"
[ "$connected" -gt 50 ] || fail "the window does not show the keyboard connected"
[ "$unplugged" -gt 50 ] || fail "the window does not show the keyboard gone after the unplug"
[ "$(cat "$work/app.status")" = 0 ] || fail "the configurator did not end cleanly after /Kill"
echo "PASS"
