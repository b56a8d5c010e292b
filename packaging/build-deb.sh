#!/bin/sh
# Builds the Debian binary package the way Debian does (dpkg-buildpackage,
# debian/rules) from a copy of the source tree, so the checkout stays as it
# is: OUT/mondlandung-VERSION holds the copy, OUT the .deb, .buildinfo and
# .changes. Extra words for DEB_BUILD_OPTIONS may follow (e.g. nocheck).
#   packaging/build-deb.sh SOURCE OUT [OPTION...]
set -eu
source=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
shift 2

version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
upstream=${version%-*}
tree="$out/mondlandung-$upstream"
rm -rf "$tree" "$out"/mondlandung_*
mkdir -p "$tree"
# The files of the checkout as they are now (committed or not), without
# build folders; a tree that is no git checkout is copied without those.
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        (cd "$source" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\n" "$f"; done' sh) |
        tar -C "$source" -cf - -T - | tar -C "$tree" -xf -
else
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . |
        tar -C "$tree" -xf -
fi

log="$out/build.log"
if ! (cd "$tree" &&
      DEB_BUILD_OPTIONS="parallel=$(nproc) $*" dpkg-buildpackage -us -uc -b) >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "dpkg-buildpackage failed; the whole log: $log" >&2
    exit 1
fi
ls "$out"/mondlandung_"$version"_*.deb
