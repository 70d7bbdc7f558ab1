#!/usr/bin/env bash
# The run command on a machine without a keyboard or a display: it must start
# the simulated keyboard and a virtual X server, run the configurator, and
# clean both up when the configurator ends.
run_script=$1
bin=$2
source "$(dirname "$0")/common.sh"

export QV71T_EXIT_AFTER_MS=4000
set +e
output=$(TMPDIR="$work" timeout 120 bash "$run_script" "$bin" 2>&1)
status=$?
set -e
echo "$output"
[ "$status" -eq 0 ] || fail "run script ended with $status"
grep -q "starting the simulated keyboard" <<<"$output" || fail "no simulated keyboard started"
grep -q "virtual X server" <<<"$output" || fail "no virtual X server started"
if compgen -G "$work/qv71t-vhid.*" >/dev/null; then
    fail "the simulated keyboard's folder was left behind"
fi
echo "PASS"
