#!/bin/sh
# Installs what is missing and builds the Debian package the way Debian
# does: dpkg-buildpackage -us -uc -b on a copy of this checkout in
# build-package, with Debian's build flags; the .deb, .buildinfo and
# .changes land in build-package.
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
deb=$(packaging/build-deb.sh . build-package)
echo "$deb"

if [ "${1:-}" = install ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$deb"
fi
