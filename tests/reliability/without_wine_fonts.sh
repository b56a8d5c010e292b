#!/bin/sh
# Runs a command as on a system without Debian's fonts-wine: a private
# mount namespace lays an empty folder over Wine's fonts, so the program
# has to fall back to the fonts fontconfig knows.
#   without_wine_fonts.sh COMMAND [ARG...]
# Exits 77 (skipped) where mount namespaces are not allowed.
set -eu
fonts=/usr/share/wine/fonts
export MONDLANDUNG_NO_WINE_FONTS=1
[ -d "$fonts" ] || exec "$@"
# Root gets a mount namespace of its own; others need a user namespace too.
if [ "$(id -u)" -eq 0 ]; then ns=-m; else ns=-rm; fi
if ! unshare "$ns" true 2>/dev/null; then
    echo "without_wine_fonts.sh: no mount namespace allowed here, skipped" >&2
    exit 77
fi
exec unshare "$ns" sh -c 'mount -t tmpfs -o size=1m,mode=755 none "$0" && exec "$@"' "$fonts" "$@"
