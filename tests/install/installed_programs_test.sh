#!/usr/bin/env bash
# Installs the build into a temporary root and uses the installed programs:
# qv71tctl info and the configurator (in Xvfb) against the simulated keyboard,
# the validators on the desktop entry and metadata, and `qv71tctl doctor`
# against stand-in device trees.
build=$1
bin=$2
source "$(dirname "$0")/../run/common.sh"
# Sanitizer builds: a leak report of Qt's own start-up must not fail the programs here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    fail "cmake --install failed"
}
usr="$root/usr"
for file in bin/qv71t-keyboard bin/qv71tctl bin/qv71t-sim \
    share/qv71t-keyboard/Skins/Main.ini share/qv71t-keyboard/Lang0409.ini share/qv71t-keyboard/Lang0804.ini \
    share/qv71t-keyboard/Help/index.html share/qv71t-keyboard/Help/index-zh_CN.html share/qv71t-keyboard/70-qv71t-keyboard.rules \
    share/applications/org.qv71t.Keyboard.desktop share/metainfo/org.qv71t.Keyboard.metainfo.xml \
    share/icons/hicolor/16x16/apps/qv71t-keyboard.png share/icons/hicolor/256x256/apps/qv71t-keyboard.png \
    share/man/man1/qv71tctl.1.gz share/man/man1/qv71t-keyboard.1.gz share/man/man1/qv71t-sim.1.gz share/bash-completion/completions/qv71tctl \
    share/gnome-shell/extensions/qv71t-keyboard-focus-gnome43@qv71t.org/metadata.json \
    share/gnome-shell/extensions/qv71t-keyboard-focus-gnome43@qv71t.org/extension.js \
    share/gnome-shell/extensions/qv71t-keyboard-focus@qv71t.org/metadata.json \
    share/gnome-shell/extensions/qv71t-keyboard-focus@qv71t.org/extension.js; do
    [ -f "$usr/$file" ] || fail "not installed: /usr/$file"
done
[ -f "$root/usr/lib/udev/rules.d/70-qv71t-keyboard.rules" ] || fail "the udev rule is not in lib/udev/rules.d"
# Nothing of the build tree's own layout beside the installed programs.
[ ! -e "$usr/bin/Skins" ] || fail "skins installed beside the programs"
[ "$(identify -format '%wx%h' "$usr/share/icons/hicolor/48x48/apps/qv71t-keyboard.png")" = 48x48 ] ||
    fail "the 48x48 icon is not 48x48"

desktop-file-validate "$usr/share/applications/org.qv71t.Keyboard.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/org.qv71t.Keyboard.metainfo.xml" || fail "appstreamcli validate"
grep -q '^Exec=qv71t-keyboard$' "$usr/share/applications/org.qv71t.Keyboard.desktop" || fail "desktop entry Exec"
# The bus service file names the installed program as one quoted word.
service="$usr/share/dbus-1/services/org.qv71t.Keyboard.service"
grep -qx "Exec='/usr/bin/qv71t-keyboard' /Start" "$service" || fail "D-Bus service Exec: $(cat "$service" 2>&1)"
grep -qx "Name=org.qv71t.Keyboard" "$service" || fail "D-Bus service Name: $(cat "$service")"
for page in qv71tctl qv71t-keyboard qv71t-sim; do
    man -l "$usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "the manual page of $page does not render"
done
bash -n "$usr/share/bash-completion/completions/qv71tctl" || fail "bash completion syntax"

# The simulated keyboard, and the installed tools against it.
start_simulated_keyboard "$usr/bin"

info=$(cd / && "$usr/bin/qv71tctl" info --json) || fail "installed qv71tctl info failed"
echo "$info" | grep -q '"keyCount": *126' || fail "qv71tctl info: $info"

# Started as the desktop starts it (the entry's Exec line, the installed bin/ on
# PATH), the configurator finds its skins and language files in ../share: it
# opens its window, captioned from the language file, and ends cleanly on /Kill.
# xvfb-run picks a free display and waits until the server is ready.
launch=$(sed -n 's/^Exec=//p' "$usr/share/applications/org.qv71t.Keyboard.desktop")
result=$(xvfb-run -a -s "-screen 0 1280x900x24 -nolisten tcp" bash -c '
    usr=$0 launch=$1 work=$2
    (cd / && PATH="$usr/bin:$PATH" exec timeout 300 $launch) >"$work/app.out" 2>&1 &
    app=$!
    shown=no
    for _ in $(seq 1 600); do
        if xdotool search --onlyvisible --name "QV71T RurarIZE Keyboard" >/dev/null 2>&1; then
            shown=yes
            break
        fi
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    # QV71T_SHOT_DIR keeps a screenshot for a look.
    [ -n "${QV71T_SHOT_DIR:-}" ] && import -window root "$QV71T_SHOT_DIR/installed.png" 2>/dev/null
    timeout 60 "$usr/bin/qv71t-keyboard" /kill >/dev/null 2>&1 || true
    app_status=0
    wait "$app" || app_status=$?
    echo "$shown $app_status"
' "$usr" "$launch" "$work" 2>"$work/xvfb.log") || true
read -r shown app_status <<<"${result:-no none}"
[ "$shown" = yes ] || fail "the installed configurator did not show its window: $(cat "$work/app.out" "$work/xvfb.log" 2>/dev/null)"
[ "$app_status" = 0 ] || fail "the installed configurator did not end cleanly (status $app_status): $(cat "$work/app.out")"
unset QV71T_VHID_DIR

# The doctor against stand-in device trees: node files with the permissions to check.
doctor() {
    # As root every file opens: drop the capabilities that bypass permissions.
    if [ "$(id -u)" = 0 ]; then
        QV71T_DEVICE_TREE="$1" setpriv --bounding-set -dac_override,-dac_read_search "$usr/bin/qv71tctl" doctor
    else
        QV71T_DEVICE_TREE="$1" "$usr/bin/qv71tctl" doctor
    fi
}
expect_doctor() { # tree, expected status, text that must appear
    local out status
    out=$(doctor "$1") && status=0 || status=$?
    [ "$status" = "$2" ] || fail "doctor on $(basename "$1"): status $status, wanted $2: $out"
    echo "$out" | grep -qF -- "$3" || fail "doctor on $(basename "$1") does not say \"$3\": $out"
    echo "$out"
}
tree="$work/tree"
mkdir -p "$tree/none" "$tree/denied" "$tree/norule" "$tree/fine/rules.d"
node() { # tree, name, vendor, product, interface [boot]
    echo "$2 $3 $4 $5 ${6:-}" >>"$1/nodes"
    : >"$1/$2"
}
node "$tree/none" hidraw0 046d c077 0
node "$tree/denied" hidraw0 0c45 7903 0
node "$tree/denied" hidraw1 0c45 7903 1 && chmod 000 "$tree/denied/hidraw1"
node "$tree/norule" hidraw2 320f 505b 1
node "$tree/fine" hidraw0 0c45 7903 0 boot && chmod 000 "$tree/fine/hidraw0" # left to root by the rule
node "$tree/fine" hidraw1 0c45 7903 1
cp "$usr/share/qv71t-keyboard/70-qv71t-keyboard.rules" "$tree/fine/rules.d/"
expect_doctor "$tree/none" 1 "No keyboard: plug it in"
denied=$(expect_doctor "$tree/denied" 1 "NOT accessible to this user")
echo "$denied" | grep -qF "sudo install -m 0644 $usr/share/qv71t-keyboard/70-qv71t-keyboard.rules /etc/udev/rules.d/" ||
    fail "the doctor does not name the installed rule file: $denied"
expect_doctor "$tree/norule" 0 "Access rule: NOT installed"
fine=$(expect_doctor "$tree/fine" 0 "The keyboard can be used.")
echo "$fine" | grep -q sudo && fail "the doctor asks for fixes when all is fine: $fine"
echo "PASS"
