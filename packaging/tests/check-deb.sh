#!/bin/sh
# Builds the Debian package from a finished build and checks it: the files
# in their places, computed dependencies, the desktop entry's data folder,
# and no lintian errors.
#   check-deb.sh CPACK BUILD_DIR OUT_DIR
set -eu
cpack=$1
build=$2
out=$3

rm -rf "$out"
mkdir -p "$out"
if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log"
    exit 1
fi
deb=$(ls "$out"/mondlandung_*.deb)
echo "built $deb"

failed=0
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$out/contents"
for path in \
    ./usr/games/mondlandung \
    ./usr/share/mondlandung/Hilfe.pdf \
    ./usr/share/applications/de.mondlandung.Mondlandung.desktop \
    ./usr/share/metainfo/de.mondlandung.Mondlandung.metainfo.xml \
    ./usr/share/icons/hicolor/16x16/apps/de.mondlandung.Mondlandung.png \
    ./usr/share/icons/hicolor/256x256/apps/de.mondlandung.Mondlandung.png \
    ./usr/share/man/man6/mondlandung.6.gz \
    ./usr/share/man/de/man6/mondlandung.6.gz \
    ./usr/share/doc/mondlandung/copyright \
    ./usr/share/doc/mondlandung/changelog.gz
do
    grep -qx "$path" "$out/contents" || { echo "missing in package: $path"; failed=1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in
    *libqt6widgets6*) ;;
    *) echo "Depends lacks the Qt libraries: $depends"; failed=1 ;;
esac
case "$depends" in
    *qt6-translations-l10n*) ;;
    *) echo "Depends lacks Qt's German texts: $depends"; failed=1 ;;
esac

# The package installs under /usr whatever prefix the build was made for.
entry=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/de.mondlandung.Mondlandung.desktop)
path=$(echo "$entry" | grep '^Path=')
[ "$path" = "Path=/usr/share/mondlandung" ] || { echo "desktop entry has $path"; failed=1; }
exec=$(echo "$entry" | grep '^Exec=')
[ "$exec" = "Exec=/usr/games/mondlandung" ] || { echo "desktop entry has $exec"; failed=1; }

# Prints warnings and information too; only errors fail.
lintian --fail-on error --info "$deb" || failed=1
exit $failed
