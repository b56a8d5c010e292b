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

# Debian's source package into $1 as apt fetches it, kept there for the next
# build and for an archive of the source that was built. Sets qt_version and
# the package's three files: qt_orig, qt_debian, qt_dsc.
fetch_qt_source() {
    src=$1
    qt_version=$(host_qt_version)
    qt_dsc="$src/qt6-base_$qt_version.dsc"
    qt_orig=$(ls "$src"/qt6-base_*.orig.tar.* 2>/dev/null | head -n 1)
    if [ -z "$qt_orig" ] || [ ! -f "$qt_dsc" ]; then
        add_deb_src
        mkdir -p "$src"
        log "fetching qt6-base $qt_version source"
        # In a folder apt's own user may write to, so that apt downloads it sandboxed.
        chmod 755 "$src" "$(dirname "$src")"
        chown _apt "$src" 2>/dev/null || true
        (cd "$src" && apt-get source -qq --download-only "qt6-base=$qt_version")
        qt_orig=$(ls "$src"/qt6-base_*.orig.tar.* | head -n 1)
    fi
    qt_debian=$(ls "$src"/qt6-base_"$qt_version".debian.tar.* | head -n 1)
}

# Unpacks qt6-base into $1/qtbase with Debian's fixes from later Qt releases
# (security fixes among them); its own packaging patches are for Linux and
# stay out. A patch file $2, if given, goes on top. An unpacked tree from an
# earlier run is kept when it was made of the same; otherwise the build
# folder beside it ($1/qtbase-build) was made of another tree and goes too.
unpack_qt_source() {
    src=$1
    extra=${2:-}
    fetch_qt_source "$src"
    made_of=$qt_version
    [ -z "$extra" ] || made_of="$made_of $(sha256sum < "$extra" | cut -d' ' -f1)"
    tree="$src/qtbase"
    [ -f "$tree/.unpacked" ] && [ "$(cat "$tree/.unpacked")" = "$made_of" ] && return
    rm -rf "$tree" "$src/qtbase-build"
    mkdir -p "$tree"
    tar -xf "$qt_orig" -C "$tree" --strip-components=1
    tar -xf "$qt_debian" -C "$src" debian/patches
    sed -n '/^# Debian specific/q; /^[^#]/p' "$src/debian/patches/series" | while read -r patch; do
        patch -d "$tree" -p1 -s < "$src/debian/patches/$patch"
    done
    rm -rf "$src/debian"
    [ -z "$extra" ] || patch -d "$tree" -p1 -s < "$extra"
    printf '%s\n' "$made_of" > "$tree/.unpacked"
}
