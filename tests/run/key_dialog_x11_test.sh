#!/usr/bin/env bash
# The key-assignment dialog in a real X server with a window manager: a key
# sent with xdotool is captured through the keyboard grab, and text typed with
# xdotool is recorded as a timed macro.
bin=$1
source "$(dirname "$0")/common.sh"
command -v xdotool >/dev/null || fail "xdotool is not installed"
command -v openbox >/dev/null || fail "openbox is not installed"

in_x_session 1280x1024 '
    start_window_manager
    QT_QPA_PLATFORM=xcb "$bin/ui_dialog_x11_tests"
' || fail "the dialog tests in the X server failed"
echo "PASS"
