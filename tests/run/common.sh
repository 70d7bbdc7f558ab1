# Shared set-up of the whole-program tests: a private home and runtime folder,
# and no display, so each test starts from nothing and leaves nothing behind.
set -euo pipefail
work=$(mktemp -d -t qv71t-whole.XXXXXX)
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM QV71T_VHID_DIR
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
