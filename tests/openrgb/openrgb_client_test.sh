#!/usr/bin/env bash
# The configurator's OpenRGB server against an unmodified OpenRGB SDK client
# (npm "openrgb-sdk", installed into the build folder): the configurator runs
# on the offscreen platform over the simulated keyboard, with the server on
# a free port, and the client's script checks the keyboard's memory.
# Arguments: the programs' folder, the folder holding node_modules.
bin=$1
modules=$2
source "$(dirname "$0")/../run/common.sh"
here="$(cd "$(dirname "$0")" && pwd)"

start_simulated_keyboard "$bin" --control "$work/sim-control"

# A free port: the kernel picks one, the probe lets it go again.
port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
mkdir -p "$XDG_CONFIG_HOME"
printf '[OpenRGB]\nenabled=1\nport=%s\n' "$port" >"$XDG_CONFIG_HOME/QV71T RurarIZE Keyboard.conf"

QT_QPA_PLATFORM=offscreen "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 &
app_pid=$!
status=0
OPENRGB_PORT=$port SIM_CONTROL="$work/sim-control" NODE_PATH="$modules/node_modules" \
    node "$here/openrgb_client_test.js" || status=$?
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "--- configurator output"
    cat "$work/app.out"
    fail "the OpenRGB client test failed"
fi
grep -q "OpenRGB server listening on 127.0.0.1:$port" "$work/app.out" ||
    echo "note: the log line of the server was not seen (logging may be quiet)"
