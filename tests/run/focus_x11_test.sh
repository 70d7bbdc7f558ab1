#!/usr/bin/env bash
# The focus source and the window picker in a real X server with a window
# manager: xcalc and xclipboard windows activated and clicked with xdotool.
bin=$1
source "$(dirname "$0")/common.sh"
trap 'rm -rf "$work"' EXIT
command -v xdotool >/dev/null || fail "xdotool is not installed"
command -v openbox >/dev/null || fail "openbox is not installed"
command -v xcalc >/dev/null || fail "xcalc is not installed (x11-apps)"

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    openbox >/dev/null 2>&1 & wm=$!
    for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.05; done
    "$0/focus_x11_tests"
    status=$?
    kill $wm 2>/dev/null
    exit $status
' "$bin" || fail "the focus tests in the X server failed"
echo "PASS"
