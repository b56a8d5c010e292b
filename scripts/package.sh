#!/bin/sh
# Installs what is missing, builds the game for release in build-package
# (without tests and benchmark) and makes the Debian package
# build-package/mondlandung_VERSION_ARCH.deb.
#   scripts/package.sh            builds the package
#   scripts/package.sh install    builds it and installs it with apt-get
#                                 (as root, otherwise through sudo)
set -eu
cd "$(dirname "$0")/.."
case "${1:-}" in
    ""|install) ;;
    *) echo "usage: scripts/package.sh [install]" >&2; exit 2 ;;
esac
scripts/deps.sh build package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DBUILD_TESTING=OFF -DMONDLANDUNG_BENCH=OFF >/dev/null
cmake --build build-package
rm -f build-package/mondlandung_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls "$PWD"/build-package/mondlandung_*.deb)
echo "$deb"

if [ "${1:-}" = install ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$deb"
fi
