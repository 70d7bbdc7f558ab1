# Shared by the tests under real Wayland compositors; sourced first, before
# common.sh. Compositors refuse to run as root (sway) or admit no X client
# unless the user has a passwd entry (Xwayland): as root the test runs itself
# again as the user nobody. Each test then runs on a private session bus.
run_as_desktop_user_on_own_bus() {
    if [ "$(id -u)" = 0 ]; then
        local as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
        if "${as_nobody[@]}" test -x "$1/qv71t-keyboard" -a -r "$0"; then
            exec "${as_nobody[@]}" "$BASH" "$0" "$@"
        fi
        # The checkout is in a folder nobody may not enter (root's home, say):
        # the programs with their data, the test scripts and the shipped
        # extensions are copied to a folder nobody may read, and run there.
        local copy status=0 bin=$1 here
        here=$(cd "$(dirname "$0")" && pwd)
        copy=$(mktemp -d -t qv71t-desktop-test.XXXXXX)
        mkdir -p "$copy/bin" "$copy/src/tests" "$copy/src/packaging"
        cp -a "$bin"/qv71t-keyboard "$bin"/qv71t-sim "$bin"/qv71tctl "$bin"/Skins "$bin"/Help \
            "$bin"/Lang*.ini "$bin"/qv71t-keyboard.png "$copy/bin/"
        cp -a "$here" "$copy/src/tests/run"
        cp -a "$here/../../packaging/gnome-shell" "$copy/src/packaging/"
        # The sanitizers' suppression files, too.
        local variable value file
        for variable in LSAN_OPTIONS TSAN_OPTIONS UBSAN_OPTIONS; do
            value=${!variable:-}
            if [[ $value =~ suppressions=([^:]+) ]] && [ -r "${BASH_REMATCH[1]}" ]; then
                file="$copy/$variable.supp"
                cp "${BASH_REMATCH[1]}" "$file"
                export "$variable=${value/"${BASH_REMATCH[1]}"/$file}"
            fi
        done
        chmod -R a+rX "$copy"
        shift
        "${as_nobody[@]}" "$BASH" "$copy/src/tests/run/$(basename "$0")" "$copy/bin" "$@" || status=$?
        rm -rf "$copy"
        exit "$status"
    fi
    # No accessibility bus for the test's programs.
    export NO_AT_BRIDGE=1
    if [ -z "${QV71T_TEST_PRIVATE_BUS:-}" ]; then
        export QV71T_TEST_PRIVATE_BUS=1
        exec dbus-run-session -- "$BASH" "$0" "$@"
    fi
}

# After common.sh: Mesa's shader cache in the work folder (it writes under
# the passwd home otherwise, which nobody's is not), and the test's folders
# for the services the bus starts (dconf keeps the Shell's settings there).
prepare_desktop_folders() {
    export MESA_SHADER_CACHE_DIR="$work/mesa" XDG_CACHE_HOME="$work/cache"
    mkdir -p "$MESA_SHADER_CACHE_DIR" "$XDG_CACHE_HOME"
    dbus-update-activation-environment HOME XDG_RUNTIME_DIR XDG_DATA_HOME XDG_CONFIG_HOME \
        XDG_CACHE_HOME MESA_SHADER_CACHE_DIR NO_AT_BRIDGE
}

# Fails unless every program named is on PATH.
require_programs() {
    local program
    for program in "$@"; do
        command -v "$program" >/dev/null || fail "$program is missing (scripts/install-deps.sh installs it)"
    done
}

# A focus report from another program than the compositor is refused.
expect_forged_report_refused() {
    gdbus call --session --dest org.qv71t.Keyboard --object-path /org/qv71t/Keyboard/Focus \
        --method org.qv71t.Keyboard1.Focus.WindowActivated xlogo xlogo "" forged >"$work/forged.out" 2>&1 &&
        fail "a focus report from another program was taken: $(cat "$work/forged.out")"
    grep -q AccessDenied "$work/forged.out" || fail "a forged report was not refused: $(cat "$work/forged.out")"
}

# "/Kill" ends the configurator ($app) with status 0, its leak check included.
end_configurator() {
    local status=0
    timeout 60 "$bin/qv71t-keyboard" /Kill >"$work/kill.out" 2>&1 || true
    wait_until process_ended "$app" || fail "/Kill did not end the configurator"
    wait "$app" || status=$?
    app=""
    [ "$status" = 0 ] || fail "the configurator ended with status $status: $(tail -n 20 "$work/app.out")"
}

# The active profile the simulated keyboard reports on its control channel.
keyboard_profile() {
    echo status >&3
    sleep 0.2
    grep -o "profile=[0-9]*" "$work/sim.out" | tail -n 1 | cut -d= -f2
}
wait_for_profile() {
    for _ in $(seq 1 100); do
        [ "$(keyboard_profile)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# Fails unless the profile becomes `$1` after the focus moved to `$2`.
expect_profile() {
    wait_for_profile "$1" || {
        cat "$work/app.out" >&2
        fail "the focus on $2 did not make profile $1 active (it is $(keyboard_profile))"
    }
    echo "focus on $2: profile $1"
}

# The rules of the tests: two applications and a fallback.
write_app_profile_rules() {
    cat >"$XDG_CONFIG_HOME/QV71T RurarIZE Keyboard.conf" <<CONF
[AppProfiles]
enabled=1
fallback=0
rule1=$1:2
rule2=$2:1
CONF
}

# Starts the configurator on the compositor's display ($WAYLAND_DISPLAY) with
# the focus and switch log on; waits until it shows the keyboard's profile.
# Without Qt's title bars (every window of the configurator is skinned and
# frameless), as in wayland_session_test.sh: Qt's Wayland plugin then never
# starts EGL, whose Mesa driver would leave a block from an unloaded module
# that the leak check could not place.
# Listens on the session bus to the focus reports, as any program holding
# the configurator's name would hear them (expect_reports_without_titles).
watch_focus_reports() {
    dbus-monitor --session "type='method_call',interface='org.qv71t.Keyboard1.Focus'" \
        >"$work/reports.out" 2>&1 &
    focus_monitor=$!
}
# The reports `$1` sent since watch_focus_reports named weston-terminal's
# class and carried no window title (weston-terminal's is never empty).
expect_reports_without_titles() {
    kill "$focus_monitor" 2>/dev/null
    wait "$focus_monitor" 2>/dev/null || true
    grep -q "member=WindowActivated" "$work/reports.out" ||
        fail "$1 sent no report that the bus showed: $(head -n 20 "$work/reports.out")"
    grep -q 'string "org.freedesktop.weston.wayland-terminal"' "$work/reports.out" ||
        fail "the reports of $1 named no weston-terminal: $(head -n 30 "$work/reports.out")"
    local titles
    titles=$(awk '/member=WindowActivated/ { n = 0; next }
                  /^ *string / { if (++n == 4 && $0 !~ /^ *string ""$/) print }' "$work/reports.out")
    [ -z "$titles" ] || fail "$1 sent window titles: $titles"
}

start_configurator() {
    QT_QPA_PLATFORM=wayland QT_WAYLAND_DISABLE_WINDOWDECORATION=1 \
        QT_LOGGING_RULES="qv71t.appprofiles*=true;qv71t.app.info=true" \
        "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 &
    app=$!
    wait_for_read "$work/app.out" ||
        fail "the configurator did not read the keyboard: $(tail -n 30 "$work/app.out")"
}

# The configurator's own window takes the focus after a short pass through
# another window: nothing switches (the profile stays `$1`). `$2` moves the
# focus to the other window, `$3` to the configurator's.
dropped_switches() { grep -c "a focus change still settling is dropped" "$work/app.out" || true; }
more_dropped_switches_than() { [ "$(dropped_switches)" -gt "$1" ]; }
expect_own_window_changes_nothing() {
    local before
    before=$(dropped_switches)
    $2
    $3
    wait_until more_dropped_switches_than "$before" ||
        fail "the configurator's own window did not drop the switch still settling: $(tail -n 30 "$work/app.out")"
    # Longer than the settle time: a switch that was not dropped would be under way.
    sleep 1
    [ "$(keyboard_profile)" = "$1" ] ||
        fail "the configurator's own window changed the profile to $(keyboard_profile)"
    echo "focus on the configurator: profile $1 kept"
}

# Fails unless `qv71tctl doctor --json` names the focus source `$1` and the
# gap `$2` ("none" when nothing is missing).
expect_doctor_focus() {
    "$bin/qv71tctl" doctor --json >"$work/doctor.json" 2>"$work/doctor.err" || true
    local focus
    focus=$(tr -d '\n' <"$work/doctor.json" | grep -o '"focus": *{[^}]*}')
    echo "$focus" | grep -q "\"source\": *\"$1\"" && echo "$focus" | grep -q "\"missing\": *\"$2\"" ||
        fail "qv71tctl doctor does not say \"$1\" / $2: $(cat "$work/doctor.json" "$work/doctor.err")"
    echo "qv71tctl doctor: $1, missing: $2"
}
