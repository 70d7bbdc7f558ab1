#!/usr/bin/env bash
# The configurator on Wayland: under a headless Weston (pixman renderer, no
# XEmbed tray, no StatusNotifierWatcher) it starts with Qt's Wayland plugin,
# finds the simulated keyboard and shows its window, which stays on screen
# with no tray to hide to; a second copy started with "/Kill" ends it with
# status 0. Weston's screenshooter takes the picture ($QV71T_SHOT_DIR keeps it),
# which must show the skin, not only the desktop's background.
bin=$1
source "$(dirname "$0")/common.sh"
source "$session_helpers" # its waits for log lines
command -v weston >/dev/null || fail "weston is missing (scripts/install-deps.sh installs it)"

start_simulated_keyboard "$bin"
export WAYLAND_DISPLAY=qv71t-wayland-$$
# A white desktop without a panel, so that the window is what is dark in the
# picture; --debug lets the screenshooter client take pictures.
printf '[shell]\nbackground-color=0xffffffff\npanel-position=none\n' >"$work/weston.ini"
weston --config="$work/weston.ini" --backend=headless-backend.so --use-pixman --width=1400 --height=900 --idle-time=0 \
    --socket="$WAYLAND_DISPLAY" --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
stop_all() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null
    kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    stop_simulated_keyboard_and_clean_up
}
trap stop_all EXIT
for _ in $(seq 1 120); do
    [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break
    sleep 0.25
done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "weston did not start: $(cat "$work/weston.log")"

export QT_QPA_PLATFORM=wayland
# Every window of the configurator is skinned and frameless. Qt's Wayland
# plugin still asks its EGL buffer integration whether Qt's own title bars
# could be drawn with it, which loads Mesa's driver; Mesa unloads it at exit
# with a block still held, and LeakSanitizer then reports that block from a
# module that is gone (no suppression can name it). Without Qt's title bars
# the plugin never starts EGL, so whatever Mesa drivers a machine has, the
# leak check sees only the program's own memory and Qt's shared-memory path.
export QT_WAYLAND_DISABLE_WINDOWDECORATION=1
QT_LOGGING_RULES=qv71t.app.info=true "$bin/qv71t-keyboard" >"$work/app.out" 2>&1 &
app=$!
wait_for_read "$work/app.out" ||
    fail "the configurator did not read the keyboard under Wayland: $(tail -n 30 "$work/app.out")"
wait_for_line "$work/app.out" "main window painted" ||
    fail "the configurator did not show its window under Wayland: $(tail -n 30 "$work/app.out")"
grep -qi "could not load the qt platform plugin\|failed to create wl_display" "$work/app.out" &&
    fail "Qt's Wayland plugin did not start: $(cat "$work/app.out")"

# The picture: the skin's dark face covers a large part of the screen.
skin_pixels=0
for _ in $(seq 1 40); do
    rm -f "$work"/wayland-screenshot*.png
    (cd "$work" && weston-screenshooter >/dev/null 2>&1)
    shot=$(ls "$work"/wayland-screenshot*.png 2>/dev/null | head -n 1)
    if [ -n "$shot" ]; then
        mv "$shot" "$shots/wayland.png"
        # Pixels darker than the desktop's background make up the face.
        skin_pixels=$(convert "$shots/wayland.png" -colorspace Gray -threshold 15% -negate \
            -format "%[fx:round(mean*w*h)]" info:)
        [ "$skin_pixels" -gt 400000 ] && break
    fi
    sleep 0.5
done
[ "$skin_pixels" -gt 400000 ] ||
    fail "the screenshot shows no main window ($skin_pixels dark pixels): $shots/wayland.png"

timeout 60 "$bin/qv71t-keyboard" /Kill >"$work/kill.out" 2>&1 || true
status=none
if wait_until process_ended "$app"; then
    wait "$app" && status=0 || status=$?
fi
app=""
[ "$status" = 0 ] || fail "/Kill did not end the configurator with status 0 ($status): $(tail -n 20 "$work/app.out")"
echo "PASS"
