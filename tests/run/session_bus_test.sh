#!/usr/bin/env bash
# The configurator on a private session bus, asked by a real client (gdbus):
# the interface it offers is the one installed (packaging/org.qv71t.Keyboard1.xml),
# its properties show the simulated keyboard, SetActiveProfile switches the
# keyboard (qv71tctl reads the switch from the keyboard itself), a bad
# argument is answered by a named error and writes nothing, and an unplug is
# signalled with PropertiesChanged and answered by NotConnected afterwards.
# A flood of 10,000 calls is answered call by call, joined or refused with
# Busy, and writes the keyboard a few times rather than once a call.
bin=$1
xml=$2
source "$(dirname "$0")/common.sh"
source "$session_helpers" # its waits
command -v gdbus >/dev/null || fail "gdbus is missing (scripts/install-deps.sh installs it)"
command -v dbus-run-session >/dev/null || fail "dbus-run-session is missing"

start_simulated_keyboard "$bin" --log "$work/traffic.log"
export QT_QPA_PLATFORM=offscreen
dbus-run-session -- bash -c '
    set -euo pipefail
    source "$1"
    bin=$2 work=$3 xml=$4
    fail() { echo "FAIL: $*" >&2; exit 1; }
    object=(--session --dest org.qv71t.Keyboard --object-path /org/qv71t/Keyboard)
    property() {
        gdbus call "${object[@]}" --method org.freedesktop.DBus.Properties.Get \
            org.qv71t.Keyboard1 "$1"
    }
    property_is() { [ "$(property "$1" 2>/dev/null)" = "$2" ]; }
    keyboard_profile() { "$bin/qv71tctl" --direct profile; }
    keyboard_profile_is() { [ "$(keyboard_profile)" = "$1" ]; }

    QT_LOGGING_RULES="qv71t.app.info=true;qv71t.bus.info=true" "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 &
    app=$!
    trap "kill $app \$(jobs -p) 2>/dev/null || true" EXIT
    wait_for_read "$work/app.out" || fail "the configurator did not read the keyboard: $(tail -n 20 "$work/app.out")"
    wait_for_line "$work/app.out" "session bus name org.qv71t.Keyboard taken" ||
        fail "the configurator did not take its name on the session bus: $(tail -n 20 "$work/app.out")"
    wait_for_line "$work/app.out" "keyboard interface on the session bus at /org/qv71t/Keyboard" ||
        fail "the configurator offers no keyboard interface: $(tail -n 20 "$work/app.out")"

    # The interface offered is the one documented and installed: the same
    # properties and methods with the same types.
    members() { grep -oE "<(property|method|arg) [^>]*>" | sed -E "s/ access=\"[a-z]+\"//; s/ *\/?>$/>/" | sort; }
    offered=$(gdbus introspect "${object[@]}" --xml | sed -n "/<interface name=\"org.qv71t.Keyboard1\">/,/<\/interface>/p" | members)
    documented=$(sed -n "/<interface name=\"org.qv71t.Keyboard1\">/,/<\/interface>/p" "$xml" | members)
    [ -n "$documented" ] && [ "$offered" = "$documented" ] ||
        fail "the interface on the bus differs from $xml: offered [$offered] documented [$documented]"

    [ "$(property ApiVersion)" = "(<uint32 1>,)" ] || fail "ApiVersion: $(property ApiVersion)"
    wait_until property_is Connected "(<true>,)" || fail "Connected: $(property Connected)"
    wait_until property_is ActiveProfile "(<0>,)" || fail "ActiveProfile: $(property ActiveProfile)"
    property Model | grep -q "QV71T RurarIZE Keyboard 0c45:7903" || fail "Model: $(property Model)"
    [ "$(property PendingEdits)" = "(<false>,)" ] || fail "PendingEdits: $(property PendingEdits)"

    gdbus monitor "${object[@]}" >"$work/monitor.out" 2>&1 &
    wait_until grep -q "Monitoring signals" "$work/monitor.out" || fail "gdbus monitor did not start"

    # A switch asked for over the bus reaches the keyboard and the property.
    gdbus call "${object[@]}" --method org.qv71t.Keyboard1.SetActiveProfile 2 >"$work/call.out" 2>&1 ||
        fail "SetActiveProfile 2 failed: $(cat "$work/call.out")"
    keyboard_profile_is 2 || fail "the keyboard is on profile $(keyboard_profile) after SetActiveProfile 2"
    wait_until property_is ActiveProfile "(<2>,)" || fail "ActiveProfile after the switch: $(property ActiveProfile)"
    wait_until grep -q ".ActiveProfile.: <2>" "$work/monitor.out" ||
        fail "no PropertiesChanged for the switch: $(cat "$work/monitor.out")"
    wait_for_line "$work/app.out" "main window shows profile 2" ||
        fail "the window does not show the profile set over the bus"

    # A profile that does not exist: a named error, and the keyboard keeps its profile.
    for bad in 3 -1 7; do
        if gdbus call "${object[@]}" --method org.qv71t.Keyboard1.SetActiveProfile -- "$bad" >"$work/bad.out" 2>&1; then
            fail "SetActiveProfile $bad was answered as a success"
        fi
        grep -q "org.qv71t.Keyboard1.Error.InvalidArgument" "$work/bad.out" ||
            fail "SetActiveProfile $bad: $(cat "$work/bad.out")"
    done
    if gdbus call "${object[@]}" --method org.qv71t.Keyboard1.SetActiveProfile "\"two\"" >"$work/bad.out" 2>&1; then
        fail "SetActiveProfile with a string was answered as a success"
    fi
    keyboard_profile_is 2 || fail "a refused call switched the keyboard to $(keyboard_profile)"

    # Focus reports from a program other than the compositor: refused by
    # name, and nothing switches (here no compositor reports at all).
    focus_object=(--session --dest org.qv71t.Keyboard --object-path /org/qv71t/Keyboard/Focus)
    if gdbus call "${focus_object[@]}" --method org.qv71t.Keyboard1.Focus.WindowActivated \
        xcalc xcalc "" "$(printf "calc\033[2J")" >"$work/focus.out" 2>&1; then
        fail "a focus report from gdbus was taken"
    fi
    grep -q "org.freedesktop.DBus.Error.AccessDenied: this session takes no focus reports over the bus" "$work/focus.out" ||
        fail "a focus report from gdbus: $(cat "$work/focus.out")"
    keyboard_profile_is 2 || fail "a refused focus report switched the keyboard to $(keyboard_profile)"

    # A flood: every call is answered, by the switch it joined or by Busy, and
    # the keyboard is written far less often than once a call (each write of
    # its device information answers at least one call).
    device_info_writes() { grep -c "^[0-9]* out 04" "$work/traffic.log" || true; }
    writes_before=$(device_info_writes)
    "$bin/qv71t-test-bus-client" flood 10000 1 2 >"$work/flood.out" 2>&1 ||
        fail "the flood client: $(cat "$work/flood.out")"
    read -r _ answers _ ok _ busy _ other _ <"$work/flood.out"
    writes=$(( $(device_info_writes) - writes_before ))
    [ "$answers" = 10000 ] && [ "$other" = 0 ] || fail "flood answers: $(cat "$work/flood.out")"
    [ "$busy" -gt 0 ] && [ "$ok" -gt 0 ] || fail "a flood was neither joined nor refused: $(cat "$work/flood.out")"
    [ "$writes" -le "$ok" ] && [ "$writes" -lt 5000 ] ||
        fail "10,000 calls wrote the keyboard $writes times ($(cat "$work/flood.out"))"
    echo "flood: $(cat "$work/flood.out"), $writes device information writes"
    if grep -q "ERROR: AddressSanitizer" "$work/app.out"; then fail "the flood: $(tail -n 30 "$work/app.out")"; fi

    # qv71tctl goes through the running configurator: the call reaches it over
    # the bus, the window shows the switch, and the keyboard holds it.
    [ "$("$bin/qv71tctl" profile 1 2>"$work/ctl.err")" = 1 ] || fail "qv71tctl profile 1: $(cat "$work/ctl.err")"
    wait_for_line "$work/app.out" "SetActiveProfile(1) from" ||
        fail "qv71tctl did not go through the configurator: $(tail -n 20 "$work/app.out")"
    wait_for_line "$work/app.out" "main window shows profile 1" ||
        fail "the window does not show the profile qv71tctl set"
    keyboard_profile_is 1 || fail "the keyboard is on profile $(keyboard_profile) after qv71tctl profile 1"
    [ "$("$bin/qv71tctl" profile)" = 1 ] || fail "qv71tctl profile reads $("$bin/qv71tctl" profile)"

    # Unplugged: the bus is told, and a switch is refused by name.
    echo unplug >&3
    wait_until grep -q ".Connected.: <false>" "$work/monitor.out" ||
        fail "no PropertiesChanged on unplug: $(cat "$work/monitor.out")"
    [ "$(property ActiveProfile)" = "(<-1>,)" ] || fail "ActiveProfile while unplugged: $(property ActiveProfile)"
    if gdbus call "${object[@]}" --method org.qv71t.Keyboard1.SetActiveProfile 1 >"$work/gone.out" 2>&1; then
        fail "SetActiveProfile without a keyboard was answered as a success"
    fi
    grep -q "org.qv71t.Keyboard1.Error.NotConnected" "$work/gone.out" || fail "unplugged: $(cat "$work/gone.out")"
    if "$bin/qv71tctl" profile 1 >"$work/ctl.out" 2>"$work/ctl.err"; then
        fail "qv71tctl profile 1 without a keyboard succeeded through the configurator"
    fi
    grep -q "^qv71tctl: .*no keyboard is connected" "$work/ctl.err" || fail "qv71tctl unplugged: $(cat "$work/ctl.err")"

    # Plugged in again: connected once more.
    echo replug >&3
    wait_until property_is Connected "(<true>,)" || fail "Connected after replug: $(property Connected)"

    # It ends cleanly (the leak check included) and leaves the name.
    timeout 60 "$bin/qv71t-keyboard" /Kill >"$work/kill.out" 2>&1 || true
    status=0
    wait "$app" || status=$?
    [ "$status" = 0 ] || fail "/Kill did not end the configurator with status 0 ($status): $(tail -n 20 "$work/app.out")"
    name_released() {
        [ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method org.freedesktop.DBus.NameHasOwner org.qv71t.Keyboard)" = "(false,)" ]
    }
    wait_until name_released || fail "the name org.qv71t.Keyboard outlived the configurator"
' session-bus "$session_helpers" "$bin" "$work" "$xml" || fail "see above"
echo "PASS"
