# Debian's qt6-base source, of the same version as the host Qt, for the
# builds of Qt for other platforms. Sourced by the build scripts; needs
# log() and die() from the sourcing script.

host_qt_version() {
    dpkg-query -W -f='${Version}' qt6-base-dev
}

# Qt's upstream version, as the cache folders are named.
host_qt_upstream() {
    host_qt_version | sed 's/+.*//; s/-.*//'
}

# The source package is fetched through a deb-src entry for the archive the
# binary packages already come from, so host Qt and the other Qt are one
# version.
add_deb_src() {
    if grep -Eqs '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*; then
        return
    fi
    list=/etc/apt/sources.list.d/debian.sources
    [ -f "$list" ] || die "no $list to derive a deb-src entry from"
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    log "adding a deb-src entry for the archive in $list"
    sed 's/^Types: deb$/Types: deb-src/' "$list" \
        | $sudo tee /etc/apt/sources.list.d/mondlandung-deb-src.sources >/dev/null
    $sudo apt-get update -qq
}

# Unpacks qt6-base into $1/qtbase with Debian's fixes from later Qt releases
# (security fixes among them); its own packaging patches are for Linux and
# stay out. An unpacked tree from an earlier run is kept.
unpack_qt_source() {
    src=$1
    version=$(host_qt_version)
    tree="$src/qtbase"
    [ -f "$tree/.unpacked" ] && [ "$(cat "$tree/.unpacked")" = "$version" ] && return
    add_deb_src
    mkdir -p "$src"
    log "fetching qt6-base $version source"
    # In a folder apt's own user may write to, so that apt downloads it sandboxed.
    chmod 755 "$src" "$(dirname "$src")"
    chown _apt "$src" 2>/dev/null || true
    (cd "$src" && apt-get source -qq --download-only "qt6-base=$version")
    orig=$(ls "$src"/qt6-base_*.orig.tar.* | head -n 1)
    rm -rf "$tree"
    mkdir -p "$tree"
    tar -xf "$orig" -C "$tree" --strip-components=1
    tar -xf "$src"/qt6-base_*.debian.tar.* -C "$src" debian/patches
    sed -n '/^# Debian specific/q; /^[^#]/p' "$src/debian/patches/series" | while read -r patch; do
        patch -d "$tree" -p1 -s < "$src/debian/patches/$patch"
    done
    rm -rf "$src/debian"
    printf '%s\n' "$version" > "$tree/.unpacked"
}
