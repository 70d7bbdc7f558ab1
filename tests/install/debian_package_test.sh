#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it: lintian finds
# no error, the package holds the installed layout, its dependencies come from
# the shared libraries and its post-install step reloads the udev rules.
build=$1
source "$(dirname "$0")/../run/common.sh"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
    cat "$work/cpack.log"
    fail "cpack failed"
}
deb=$(ls "$work"/out/qv71t-keyboard_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no package was built"

dpkg-deb --contents "$deb" >"$work/contents"
for file in ./usr/bin/qv71t-keyboard ./usr/bin/qv71tctl ./usr/share/qv71t-keyboard/Skins/Main.ini \
    ./usr/lib/udev/rules.d/70-qv71t-keyboard.rules ./usr/share/applications/org.qv71t.Keyboard.desktop \
    ./usr/share/metainfo/org.qv71t.Keyboard.metainfo.xml ./usr/share/man/man1/qv71tctl.1.gz \
    ./usr/share/doc/qv71t-keyboard/copyright ./usr/share/doc/qv71t-keyboard/changelog.gz; do
    grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -q 'libqt6widgets6' || fail "the dependencies do not come from the shared libraries"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./postinst | grep -q 'udevadm control --reload-rules' ||
    fail "the post-install step does not reload the udev rules"

lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then
    fail "lintian reports errors"
fi
echo "PASS"
