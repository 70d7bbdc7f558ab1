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
# A program that connects and disconnects in a tight loop (most of its
# connections refused as one too many while the closed ones are noticed):
# the log names a few disconnections and counts the rest, and a client
# connecting afterwards is served.
if [ "$status" -eq 0 ]; then
    OPENRGB_PORT=$port node -e '
        const net = require("net");
        const port = Number(process.env.OPENRGB_PORT);
        let left = 3000;
        function next() {
            if (left <= 0) return;
            --left;
            const s = net.connect(port, "127.0.0.1");
            s.on("connect", () => s.destroy());
            s.on("error", () => {});
            s.on("close", next);
        }
        for (let i = 0; i < 40; ++i) next();
        ' || status=$?
    OPENRGB_PORT=$port NODE_PATH="$modules/node_modules" node -e '
        const { Client } = require("openrgb-sdk");
        (async () => {
            const client = new Client("after the loop", Number(process.env.OPENRGB_PORT), "127.0.0.1");
            await client.connect();
            const count = await client.getControllerCount();
            client.disconnect();
            if (count !== 1) { console.error("controllers after the loop: " + count); process.exit(1); }
        })().catch((e) => { console.error(e); process.exit(1); });
        ' || status=$?
    drops=$(grep -c "OpenRGB server: " "$work/app.out" || true)
    if [ "$drops" -gt 12 ]; then
        echo "the connect loop wrote $drops lines to the log: $(grep "OpenRGB server: " "$work/app.out" | sort | uniq -c | head)"
        status=1
    fi
fi
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null || true
if [ "$status" -ne 0 ]; then
    echo "--- configurator output"
    cat "$work/app.out"
    fail "the OpenRGB client test failed"
fi
grep -q "OpenRGB server listening on 127.0.0.1:$port" "$work/app.out" ||
    echo "note: the log line of the server was not seen (logging may be quiet)"
