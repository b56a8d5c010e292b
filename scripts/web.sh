#!/bin/sh
# Builds Mondlandung for the browser (WebAssembly) on Debian and tests it in
# Chromium.
#
#   scripts/web.sh          Qt (once) and the game, into build-web/site
#   scripts/web.sh qt       only Qt for WebAssembly (about half an hour, once)
#   scripts/web.sh serve    the above, then serves the page on 127.0.0.1
#                           (MONDLANDUNG_WEB_PORT, default 8032) until Ctrl+C
#   scripts/web.sh test     the above, then the tests in headless Chromium
#   scripts/web.sh bench    the above, then the page's figures
#
# build-web/site is the whole page, to be put on any web server as it is.
# Qt for WebAssembly is built from Debian's own qt6-base source, of the same
# version as the host Qt, with Debian's emscripten, into a cache outside the
# checkout and reused from there:
#   MONDLANDUNG_WEB_CACHE (default ~/.cache/mondlandung-web)
# Chromium is /usr/bin/chromium unless MONDLANDUNG_CHROMIUM names another.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${MONDLANDUNG_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mondlandung-web}
host_build=${MONDLANDUNG_WEB_HOST_BUILD:-$root/build-web-host}
web_build="$root/build-web"
site="$web_build/site"
# The replay tool in the browser and its page: for the tests, not the site.
test_site="$web_build/test-site"
jobs=${MONDLANDUNG_JOBS:-3}
emscripten_toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake

log() { printf '%s\n' "web.sh: $*" >&2; }
die() { log "$*"; exit 1; }

. "$root/scripts/qt-source.sh"

qt_prefix() {
    echo "$cache/qt-$(host_qt_upstream)-wasm"
}

# Qt's wasm helpers look for emscripten in an emsdk folder; Debian's
# emscripten lives in /usr, so a small emsdk-shaped folder points there.
# emscripten's own tools run on Node and need Debian's Node modules.
emsdk_env() {
    export EMSDK="$cache/emsdk"
    if [ ! -x "$EMSDK/upstream/emscripten/em++" ]; then
        mkdir -p "$EMSDK/upstream/emscripten"
        printf "EMSCRIPTEN_ROOT = emsdk_path + '/upstream/emscripten'\n" > "$EMSDK/.emscripten"
        for tool in emcc em++ emar emranlib; do
            ln -sf "/usr/bin/$tool" "$EMSDK/upstream/emscripten/$tool"
        done
    fi
    export NODE_PATH=/usr/share/nodejs
    # emscripten's tools are Python scripts, started for every compile:
    # Debian's own Python, which they are packaged for, and which starts
    # in a fraction of the time of one behind a version manager's shims.
    export EMSDK_PYTHON=/usr/bin/python3
}

build_qt() {
    prefix=$(qt_prefix)
    stamp="$prefix/.complete"
    version=$(host_qt_version)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
        return
    fi
    "$root/scripts/deps.sh" build web
    emsdk_env
    src="$cache/src"
    mkdir -p "$cache"
    unpack_qt_source "$src"
    qt_build="$src/qtbase-build"
    if ! grep -qs "^CMAKE_TOOLCHAIN_FILE:.*=$emscripten_toolchain\$" "$qt_build/CMakeCache.txt"; then
        rm -rf "$qt_build"
    fi
    log "configuring Qt for WebAssembly into $prefix"
    start=$(date +%s)
    # Single-threaded (a threaded Qt needs cross-origin isolation headers
    # from the server), only what the game uses, the third-party libraries
    # from Qt's own tree.
    cmake -S "$src/qtbase" -B "$qt_build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$emscripten_toolchain" \
        -DQT_QMAKE_TARGET_MKSPEC=wasm-emscripten \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=OFF -DFEATURE_thread=OFF \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
        -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
        -DFEATURE_fontconfig=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_jpeg=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
        -DFEATURE_system_pcre2=OFF
    log "building Qt for WebAssembly (long: about half an hour)"
    # Politely: the machine is shared.
    nice -n 10 cmake --build "$qt_build" --parallel "$jobs"
    rm -rf "$prefix"
    cmake --install "$qt_build"
    end=$(date +%s)
    printf '%s\n' "$version" > "$stamp"
    log "Qt for WebAssembly ready in $(( (end - start) / 60 )) min, $(du -sh "$prefix" | cut -f1)"
    rm -rf "$src/qtbase" "$qt_build"
}

# prescale and helpdoc for the cross build, the Linux replay tool and the
# test programs whose replay scripts the browser test plays.
build_host() {
    "$root/scripts/deps.sh" build test
    launcher=""
    command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DBUILD_TESTING=ON $launcher >/dev/null
    nice -n 5 cmake --build "$host_build" --parallel "$jobs" --target \
        prescale helpdoc mondlandung-replay tst_replay tst_replayinput tst_randomplay
}

build_web() {
    # The faces and Qt's German texts that the program carries.
    "$root/scripts/deps.sh" web
    emsdk_env
    # The toolchain is named again: Qt's own toolchain file would otherwise
    # load the one Qt was built with from wherever it was then.
    "$(qt_prefix)/bin/qt-cmake" -S "$root" -B "$web_build/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DQT_CHAINLOAD_TOOLCHAIN_FILE="$emscripten_toolchain" -DBUILD_TESTING=OFF \
        -DMONDLANDUNG_HOST_TOOLS="$host_build" >/dev/null
    nice -n 5 cmake --build "$web_build/cmake" --parallel "$jobs" --target \
        mondlandung mondlandung-replay mondlandung-bench-minimal-web hilfe_pdf
}

# The page and what it loads, nothing else: a static site.
assemble() {
    out="$web_build/cmake"
    rm -rf "$site" "$test_site"
    mkdir -p "$site" "$test_site"
    cp "$root/web/index.html" "$root/web/seite.css" "$root/web/seite.js" "$site/"
    cp "$out/src/qtloader.js" "$out/src/mondlandung.js" "$out/src/mondlandung.wasm" "$site/"
    cp "$out/data/Hilfe.pdf" "$site/"
    cp "$root/assets/icons/mondlandung-48.png" "$site/mondlandung.png"
    cp "$root/tests/web/replay.html" "$root/tests/web/minimal.html" "$out/src/qtloader.js" \
        "$out/tools/replay/mondlandung-replay.js" "$out/tools/replay/mondlandung-replay.wasm" \
        "$out/tools/bench/web/mondlandung-bench-minimal-web.js" \
        "$out/tools/bench/web/mondlandung-bench-minimal-web.wasm" "$test_site/"
    log "$site: $(du -sh "$site" | cut -f1)"
}

all() {
    build_qt
    build_host
    build_web
    assemble
}

node_modules() {
    # puppeteer-core drives the installed Chromium; it downloads no browser.
    node_dir="$web_build/node"
    mkdir -p "$node_dir"
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$node_dir/"
    if ! cmp -s "$node_dir/package-lock.json" "$node_dir/node_modules/.package-lock.json.used" 2>/dev/null; then
        command -v npm >/dev/null || "$root/scripts/deps.sh" web-npm
        (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
        cp "$node_dir/package-lock.json" "$node_dir/node_modules/.package-lock.json.used"
    fi
}

step=${1:-all}
case "$step" in
    qt) build_qt ;;
    all) all ;;
    serve)
        all
        exec node "$root/tests/web/serve.mjs" --site "$site" --port "${MONDLANDUNG_WEB_PORT:-8032}"
        ;;
    test|bench)
        all
        "$root/scripts/deps.sh" web
        node_modules
        /usr/bin/python3 "$root/tests/web/replay_corpus.py" collect --host-build "$host_build" --corpus "$web_build/corpus"
        exec node "$root/tests/web/web_test.mjs" --$step --site "$site" --test-site "$test_site" \
            --corpus "$web_build/corpus" --node-modules "$node_dir" --host-build "$host_build" \
            --out "$web_build" --chromium "${MONDLANDUNG_CHROMIUM:-/usr/bin/chromium}"
        ;;
    *) die "unknown step '$step' (qt, all, serve, test, bench)" ;;
esac
