#!/bin/sh
# Installs the Debian packages that are missing for the given purposes:
#   scripts/deps.sh build run test package windows web web-npm assets
# build: compiler, CMake, Qt and the font the help document is set in;
# run: what the game needs at run time; test: the tests, the benchmark and
# the checks of the installable files, with the optional Qt plugins the
# game must hold with (qt6-wayland); package: building the Debian package
# (dpkg-buildpackage, debhelper) and checking it (hardening-check from
# devscripts, lintian);
# windows: the Windows cross-build and its tests under Wine (scripts/windows.sh;
# with Wine's Tahoma for the test prefix and the locale sources for a German
# locale); web: the build for the browser and its tests in Chromium
# (scripts/web.sh); web-npm: Debian's npm, for a Node.js that came without
# one; assets: the picture generator (tools/assetgen).
# Quick and silent when everything is already there.
set -eu

build="g++ cmake ninja-build pkg-config qt6-base-dev libgl-dev libxcb1-dev fonts-dejavu-core"
run="libqt6widgets6 qt6-qpa-plugins qt6-wayland qt6-translations-l10n fonts-wine fonts-dejavu-core xdg-utils"
test="xvfb xauth x11-apps x11-utils x11-xserver-utils wmctrl xdotool imagemagick openbox xfwm4 icewm metacity fluxbox mutter picom dbus-daemon dbus-x11 weston xwayland valgrind desktop-file-utils appstream poppler-utils python3-minimal qt6-wayland at-spi2-core python3-pyatspi"
package="build-essential dpkg-dev debhelper devscripts file lintian"
windows="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 patch perl nsis zip xz-utils wine wine64 xvfb xauth xdotool imagemagick qt6-translations-l10n fonts-wine locales"
web="emscripten patch perl chromium fonts-wine qt6-translations-l10n"
assets="python3-pil python3-numpy"

wanted=""
for purpose in "$@"; do
    case "$purpose" in
        build) wanted="$wanted $build" ;;
        run) wanted="$wanted $run" ;;
        test) wanted="$wanted $test" ;;
        package) wanted="$wanted $package" ;;
        windows) wanted="$wanted $windows" ;;
        web) wanted="$wanted $web" ;;
        web-npm) wanted="$wanted npm" ;;
        assets) wanted="$wanted $assets" ;;
        *) echo "deps.sh: unknown purpose '$purpose'" >&2; exit 2 ;;
    esac
done

missing=""
for pkg in $wanted; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    case "$status" in
        ii*) ;;
        *) missing="$missing $pkg" ;;
    esac
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
