#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Only missing packages are installed; runs apt-get directly as root, through sudo otherwise.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache lld
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libudev-dev libxcb1-dev
    umockdev libumockdev-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-dev clang-format
    xvfb xauth x11-apps x11-utils imagemagick xdotool openbox trayer
    fonts-dejavu-core fonts-wqy-microhei
    lintian desktop-file-utils appstream man-db dpkg-dev util-linux
    dbus-daemon dbus dbus-bin libglib2.0-bin weston qt6-wayland
    nodejs npm
    libwayland-dev
    sway wayland-utils xwayland kwin-wayland gnome-shell mutter
    gtk-3-examples gtk-4-examples
    libxkbcommon-dev libxkbcommon-x11-dev xkb-data x11-xkb-utils qt6-translations-l10n
)

# Packages whose program may come from another source than Debian's package:
# Node.js's own packages carry npm and conflict with Debian's npm, so the
# program on PATH is enough.
declare -A program_of=([nodejs]=node [npm]=npm)

missing=()
for p in "${packages[@]}"; do
    if [ -n "${program_of[$p]:-}" ] && command -v "${program_of[$p]}" >/dev/null 2>&1; then
        continue
    fi
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "error: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
