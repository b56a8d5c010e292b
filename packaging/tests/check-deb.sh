#!/bin/sh
# Builds the Debian package as Debian does (dpkg-buildpackage in a copy of
# the source) and checks it: Debian's hardening flags and no RUNPATH in the
# game, the files in their places and the dependencies, the autopkgtests on
# the package unpacked into a temporary root, and lintian -I -E --pedantic.
#   check-deb.sh SOURCE_DIR OUT_DIR REPLAY_TOOL
set -eu
source=$1
out=$2
replay=$3

"$source/packaging/build-deb.sh" "$source" "$out" >/dev/null
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
deb=$out/mondlandung_${version}_${arch}.deb
changes=$out/mondlandung_${version}_${arch}.changes
[ -f "$deb" ] && [ -f "$changes" ] || { echo "no $deb with its .changes"; exit 1; }
echo "built $deb"

failed=0
fail() { echo "FAIL: $*"; failed=1; }

root=$out/root
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
game=$root/usr/games/mondlandung

# Hardening as Debian 12's dpkg-buildflags asks for it (hardening=+all: no
# control-flow protection among its features). Whether the compiler found a
# call to fortify depends on the code, so that flag is looked for in the
# build log instead.
hardening-check --nofortify --nocfprotection "$game" || fail "hardening-check"
grep -q -- "-D_FORTIFY_SOURCE=2 .*-c .*/src/app/main.cpp" "$out/build.log" ||
    fail "the game was not compiled with -D_FORTIFY_SOURCE=2"
if readelf -d "$game" | grep -Eq "RPATH|RUNPATH"; then
    fail "the game carries $(readelf -d "$game" | grep -E 'RPATH|RUNPATH')"
fi

for path in \
    usr/share/mondlandung/Hilfe.pdf \
    usr/share/applications/de.mondlandung.Mondlandung.desktop \
    usr/share/metainfo/de.mondlandung.Mondlandung.metainfo.xml \
    usr/share/icons/hicolor/64x64/apps/de.mondlandung.Mondlandung.png \
    usr/share/icons/hicolor/128x128/apps/de.mondlandung.Mondlandung.png \
    usr/share/icons/hicolor/scalable/apps/de.mondlandung.Mondlandung.svg \
    usr/share/man/man6/mondlandung.6.gz \
    usr/share/man/de/man6/mondlandung.6.gz \
    usr/share/doc/mondlandung/copyright \
    usr/share/doc/mondlandung/changelog.Debian.gz
do
    [ -f "$root/$path" ] || fail "missing in package: $path"
done
[ ! -e "$root/usr/games/mondlandung-replay" ] || fail "the replay tool is packaged"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks the Qt libraries: $depends" ;; esac
case "$depends" in *qt6-translations-l10n*) fail "Depends has Qt's translations: $depends" ;; esac
for wanted in qt6-translations-l10n "evince | okular | mupdf | pdf-viewer" xdg-utils; do
    case "$recommends" in *"$wanted"*) ;; *) fail "Recommends lacks $wanted: $recommends" ;; esac
done

appstreamcli validate --pedantic --no-net \
    "$root/usr/share/metainfo/de.mondlandung.Mondlandung.metainfo.xml" >"$out/appstream.log" 2>&1 ||
    { cat "$out/appstream.log"; fail "appstreamcli"; }
desktop-file-validate "$root/usr/share/applications/de.mondlandung.Mondlandung.desktop" ||
    fail "desktop-file-validate"

MONDLANDUNG_ROOT=$root "$source/debian/tests/game" || fail "autopkgtest game"
MONDLANDUNG_REPLAY=$replay AUTOPKGTEST_TMP=$out/replay "$source/debian/tests/replay" ||
    fail "autopkgtest replay"

# No Debian bug can be closed before one is filed to ask for the package:
# that warning stays until then; any other tag fails.
lintian -I -E --pedantic "$changes" >"$out/lintian.log" 2>&1 || true
grep -v -e "running with root privileges" -e "initial-upload-closes-no-bugs" "$out/lintian.log" >"$out/lintian.tags" || true
if [ -s "$out/lintian.tags" ]; then
    cat "$out/lintian.tags"
    fail "lintian"
fi
exit $failed
