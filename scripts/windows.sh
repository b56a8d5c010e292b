#!/bin/sh
# Builds Mondlandung for 64-bit Windows on Debian and tests it under Wine.
#
#   scripts/windows.sh            Qt (once), the game, the zip and the installer
#   scripts/windows.sh qt         only Qt for Windows (about 40 minutes, once)
#   scripts/windows.sh test       everything above, then the tests under Wine
#                                 (MONDLANDUNG_WINE_PARTS=window,installer: only those;
#                                 the parts: licences replay window installer cpu)
#
# The packages land in build-win: the zip, the installer and the source of
# the Qt they carry (Mondlandung-<version>-win64-Qt-Quelltext.tar.xz), to be
# offered beside them.
#
# Qt for Windows is built from Debian's own qt6-base source, of the same version
# as the host Qt, into a cache outside the checkout and reused from there:
#   MONDLANDUNG_WIN_CACHE (default ~/.cache/mondlandung-win)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${MONDLANDUNG_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mondlandung-win}
host_build="$root/build-win-host"
win_build="$root/build-win"
toolchain="$root/win/mingw-toolchain.cmake"
# Parallel build jobs (the machine may be shared; Qt alone is 1100 steps).
jobs=${MONDLANDUNG_JOBS:-2}

log() { printf '%s\n' "windows.sh: $*" >&2; }
die() { log "$*"; exit 1; }

. "$root/scripts/qt-source.sh"

# What a Qt build is made from: Debian's version (in the stamp .complete)
# and the project's edits (their checksum in .patch). A cache built from
# anything else is built again, so that the Qt shipped is always the one
# the source archive describes.
qt_patch="$root/win/qt6-base-mingw.patch"
qt_patch_id() {
    sha256sum < "$qt_patch" | cut -d' ' -f1
}

qt_prefix() {
    echo "$cache/qt-$(host_qt_upstream)-mingw64"
}

build_qt() {
    prefix=$(qt_prefix)
    stamp="$prefix/.complete"
    if [ "$(cat "$stamp" 2>/dev/null)" = "$(host_qt_version)" ] \
        && [ "$(cat "$prefix/.patch" 2>/dev/null)" = "$(qt_patch_id)" ]; then
        return
    fi
    "$root/scripts/deps.sh" build windows
    # Debian's source with the project's own edits for this cross build
    # (see the patch file); a tree unpacked by a build that was stopped is
    # built on.
    src="$cache/src"
    unpack_qt_source "$src" "$qt_patch"

    # Qt's build remembers its toolchain file by path, so it gets a copy in
    # the cache that no checkout or worktree can take away.
    qt_toolchain="$cache/mingw-toolchain.cmake"
    cp "$toolchain" "$qt_toolchain"
    if ! grep -qs "^CMAKE_TOOLCHAIN_FILE:.*=$qt_toolchain\$" "$src/qtbase-build/CMakeCache.txt"; then
        rm -rf "$src/qtbase-build"
    fi
    log "configuring Qt for Windows into $prefix"
    start=$(date +%s)
    # Only what the game uses (fonts through GDI, painting through
    # the Windows platform plugin); the third-party libraries come from Qt's
    # own tree so nothing is needed from the MinGW sysroot beyond the runtime.
    cmake -S "$tree" -B "$src/qtbase-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_opengl=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=OFF \
        -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_pcre2=OFF \
        -DFEATURE_direct2d=OFF -DFEATURE_freetype=OFF -DFEATURE_concurrent=OFF
    log "building Qt for Windows (long: about 40 minutes on two cores)"
    # Politely: the machine is shared, and this build is an hour's work.
    nice -n 10 cmake --build "$src/qtbase-build" --parallel "$jobs"
    rm -rf "$prefix"
    cmake --install "$src/qtbase-build"
    end=$(date +%s)
    qt_patch_id > "$prefix/.patch"
    host_qt_version > "$stamp"
    log "Qt for Windows ready in $(( (end - start) / 60 )) min, $(du -sh "$prefix" | cut -f1)"
    rm -rf "$tree" "$src/qtbase-build"
}

mingw_runtime_dirs() {
    dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)"
    echo /usr/x86_64-w64-mingw32/lib
}

# prescale and helpdoc for the cross build, the Linux replay tool and the
# test programs whose replay scripts the Wine test plays.
build_host() {
    "$root/scripts/deps.sh" build test windows
    launcher=""
    command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=ON $launcher >/dev/null
    nice -n 5 cmake --build "$host_build" --parallel "$jobs" --target \
        prescale helpdoc mondlandung-replay wmclose tst_replay tst_replayinput tst_randomplay
}

build_win() {
    prefix=$(qt_prefix)
    cmake_version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win_build/CMakeCache.txt"; }
    # The toolchain is named again: Qt's own toolchain file would otherwise
    # load the one Qt was built with, wherever that checkout was.
    "$prefix/bin/qt-cmake" -S "$root" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$toolchain" -DBUILD_TESTING=OFF \
        -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$win_build/bin" \
        -DMONDLANDUNG_HOST_TOOLS="$host_build" >/dev/null
    nice -n 5 cmake --build "$win_build" --parallel "$jobs" --target mondlandung mondlandung-replay hilfe_pdf \
        mondlandung-bench-minimal
    version=$(cmake_version)
    [ -n "$version" ] || die "no project version in $win_build/CMakeCache.txt"
}

# The DLLs a Windows binary loads from Qt and the MinGW runtime, found
# recursively; what is found in neither is Windows' own.
needed_dlls() {
    search="$(qt_prefix)/bin $(mingw_runtime_dirs)"
    todo="$*"
    seen=""
    while [ -n "$todo" ]; do
        set -- $todo
        file=$1
        shift
        todo="$*"
        for name in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
            for dir in $search; do
                found=$(find "$dir" -maxdepth 1 -iname "$name" | head -n 1)
                [ -n "$found" ] || continue
                case " $seen " in
                    *" $found "*) ;;
                    *) seen="$seen $found"; todo="$todo $found" ;;
                esac
                break
            done
        done
    done
    printf '%s\n' $seen
}

# The portable folder: the game, what it loads, its help and the licences.
bundle() {
    prefix=$(qt_prefix)
    name="Mondlandung-$version-win64"
    dist="$win_build/$name"
    rm -rf "$dist"
    mkdir -p "$dist/platforms" "$dist/imageformats" "$dist/styles" "$dist/Lizenzen"
    cp "$win_build/bin/mondlandung.exe" "$dist/"
    cp "$prefix/plugins/platforms/qwindows.dll" "$dist/platforms/"
    # JPEG backgrounds, GIF sprites, the window's ICO icon; PNG is in Qt itself.
    for format in qjpeg qgif qico; do
        cp "$prefix/plugins/imageformats/$format.dll" "$dist/imageformats/"
    done
    cp "$prefix/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
    for dll in $(needed_dlls "$dist/mondlandung.exe" "$dist"/*/*.dll); do
        cp "$dll" "$dist/"
    done
    # Qt's own texts (dialog buttons and the like) in German; Qt looks
    # for them in "translations" beside its DLLs. The same version as the
    # host's, and the same on every platform.
    mkdir -p "$dist/translations"
    cp /usr/share/qt6/translations/qtbase_de.qm "$dist/translations/"
    cp "$win_build/data/Hilfe.pdf" "$dist/"
    cp "$root/debian/copyright" "$dist/Lizenzen/Mondlandung.txt"
    cp /usr/share/doc/libqt6core6/copyright "$dist/Lizenzen/Qt.txt"
    qt_source_notice > "$dist/Lizenzen/Qt-Quelltext.txt"
    cp /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$dist/Lizenzen/GCC-Laufzeitbibliotheken.txt"
    cp /usr/share/doc/mingw-w64-common/copyright "$dist/Lizenzen/MinGW-w64.txt"
    for licence in LGPL-3 GPL-3 GPL-2; do
        cp "/usr/share/common-licenses/$licence" "$dist/Lizenzen/$licence.txt"
    done
    find "$dist" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded

    zip_file="$win_build/$name.zip"
    rm -f "$zip_file"
    (cd "$win_build" && zip -qrX9 "$zip_file" "$name")
    log "$zip_file"
}

# The source of the Qt that the zip and the installer carry (LGPL): Debian's
# source package as fetched, the project's patch and the build script, in
# one archive that lies beside the downloads.
qt_source_name() {
    echo "Mondlandung-$version-win64-Qt-Quelltext"
}

qt_source_notice() {
    fetch_qt_source "$cache/src"
    sed -e "s|@VERSION@|$version|g" \
        -e "s|@QT_UPSTREAM@|$(host_qt_upstream)|g" \
        -e "s|@QT_DEBIAN@|$qt_version|g" \
        -e "s|@ARCHIVE@|$(qt_source_name).tar.xz|g" \
        -e "s|@ORIG@|$(basename "$qt_orig")|g" \
        -e "s|@DEBIAN@|$(basename "$qt_debian")|g" \
        -e "s|@DSC@|$(basename "$qt_dsc")|g" \
        "$root/win/Qt-Quelltext.txt.in"
}

qt_source_archive() {
    fetch_qt_source "$cache/src"
    name_src=$(qt_source_name)
    staging="$win_build/$name_src"
    rm -rf "$staging"
    mkdir -p "$staging"
    cp "$qt_orig" "$qt_debian" "$qt_dsc" "$qt_patch" "$root/scripts/windows.sh" \
        "$root/scripts/qt-source.sh" "$toolchain" "$staging/"
    qt_source_notice > "$staging/LIESMICH.txt"
    qt_source_file="$win_build/$name_src.tar.xz"
    rm -f "$qt_source_file"
    # Already compressed tarballs inside: xz only packs them together.
    tar -C "$win_build" --owner=0 --group=0 --sort=name -cJf "$qt_source_file" "$name_src"
    rm -rf "$staging"
    log "$qt_source_file"
}

# Install and uninstall lists of the portable folder, in NSIS' words.
nsis_lists() {
    files="$win_build/installer-files.nsh"
    unfiles="$win_build/installer-unfiles.nsh"
    (cd "$dist" && find . -type d | sort) | while read -r dir; do
        sub=$(printf '%s' "${dir#.}" | tr / '\\')
        printf 'SetOutPath "$INSTDIR%s"\n' "$sub"
        find "$dist/$dir" -maxdepth 1 -type f | sort | while read -r f; do
            printf 'File "%s"\n' "$f"
        done
    done > "$files"
    {
        (cd "$dist" && find . -type f | sort) | while read -r f; do
            printf 'Delete "$INSTDIR%s"\n' "$(printf '%s' "${f#.}" | tr / '\\')"
        done
        (cd "$dist" && find . -mindepth 1 -type d | sort -r) | while read -r d; do
            printf 'RMDir "$INSTDIR%s"\n' "$(printf '%s' "${d#.}" | tr / '\\')"
        done
    } > "$unfiles"
}

installer() {
    nsis_lists
    setup="$win_build/$name-Setup.exe"
    # No publisher is known yet; MONDLANDUNG_PUBLISHER names one for "Apps".
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DDIST="$dist" -DICON="$root/assets/icons/mondlandung.ico" \
        ${MONDLANDUNG_PUBLISHER:+"-DPUBLISHER=$MONDLANDUNG_PUBLISHER"} \
        -DFILES="$files" -DUNFILES="$unfiles" -DOUTFILE="$setup" "$root/win/mondlandung.nsi" >/dev/null
    log "$setup"
}

packages() {
    build_qt
    build_host
    build_win
    bundle
    installer
    qt_source_archive
}

wine_test() {
    packages
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" /usr/bin/python3 "$root/tests/windows/wine_test.py" \
        --host-build "$host_build" --win-build "$win_build" --dist "$dist" --zip "$zip_file" \
        --installer "$setup" --qt-plugins "$(qt_prefix)/plugins" --qt-source "$qt_source_file" \
        --screenshot "$win_build/windows.png" \
        ${MONDLANDUNG_WINE_PARTS:+--parts "$MONDLANDUNG_WINE_PARTS"}
}

step=${1:-all}
case "$step" in
    qt) build_qt ;;
    all) packages ;;
    test) wine_test ;;
    *) die "unknown step '$step' (qt, all, test)" ;;
esac
