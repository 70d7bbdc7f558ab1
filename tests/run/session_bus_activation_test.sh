#!/usr/bin/env bash
# The session bus service file as the install rules write it starts the
# configurator when a program calls its name: here for a program folder whose
# name holds a space, quotes, a backslash and a dollar sign (the bus splits
# the Exec line as a shell does). The started configurator takes the name,
# shows the simulated keyboard and ends cleanly on /Kill.
bin=$1
cmake=$2
service_script=$3
source "$(dirname "$0")/common.sh"
source "$session_helpers" # its waits
command -v gdbus >/dev/null || fail "gdbus is missing (scripts/install-deps.sh installs it)"
command -v dbus-run-session >/dev/null || fail "dbus-run-session is missing"

start_simulated_keyboard "$bin"
# The programs by links in a folder with an awkward name; they find their
# data through the link's target.
programs="$work/my \"keyboard\" 'tools' \\ \$HOME"
mkdir -p "$programs" "$work/services"
for program in qv71t-keyboard qv71tctl; do
    ln -s "$(cd "$bin" && pwd)/$program" "$programs/$program"
done
"$cmake" -DOUT="$work/services/org.qv71t.Keyboard.service" -DBINDIR="$programs" -P "$service_script" ||
    fail "the service file could not be written"
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <servicedir>$work/services</servicedir>
</busconfig>
CONF
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=qv71t.app.info=true
dbus-run-session --config-file="$work/bus.conf" -- bash -c '
    set -euo pipefail
    source "$1"
    programs=$2 work=$3
    # A configurator the bus started is not ours to wait for: it is told to end.
    fail() {
        echo "FAIL: $*" >&2
        timeout 60 "$programs/qv71t-keyboard" /Kill >/dev/null 2>&1 || true
        exit 1
    }
    object=(--session --dest org.qv71t.Keyboard --object-path /org/qv71t/Keyboard)
    property() {
        gdbus call "${object[@]}" --method org.freedesktop.DBus.Properties.Get org.qv71t.Keyboard1 "$1"
    }
    property_is() { [ "$(property "$1" 2>/dev/null)" = "$2" ]; }
    # The first call starts the configurator and is answered by it.
    property ApiVersion >"$work/first.out" 2>&1 || fail "the call did not start the configurator: $(cat "$work/first.out" "$work/services/"*)"
    [ "$(cat "$work/first.out")" = "(<uint32 1>,)" ] || fail "ApiVersion: $(cat "$work/first.out")"
    wait_until property_is Connected "(<true>,)" || fail "Connected: $(property Connected)"
    timeout 60 "$programs/qv71t-keyboard" /Kill >"$work/kill.out" 2>&1 || fail "/Kill: $(cat "$work/kill.out")"
    name_released() {
        [ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.qv71t.Keyboard)" = "(false,)" ]
    }
    wait_until name_released || fail "the started configurator did not end on /Kill"
' activation "$session_helpers" "$programs" "$work" || fail "see above"
echo "PASS"
