#!/usr/bin/env bash
# The focus source and the window picker in a real X server with a window
# manager: xcalc and xclipboard windows activated and clicked with xdotool.
bin=$1
source "$(dirname "$0")/common.sh"
command -v xdotool >/dev/null || fail "xdotool is not installed"
command -v openbox >/dev/null || fail "openbox is not installed"
command -v xcalc >/dev/null || fail "xcalc is not installed (x11-apps)"

in_x_session 1280x1024 '
    start_window_manager
    "$bin/focus_x11_tests"
' || fail "the focus tests in the X server failed"
echo "PASS"
