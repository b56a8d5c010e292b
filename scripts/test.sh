#!/bin/sh
# Installs what is missing, builds everything and runs every test: once in a
# normal build and once built with AddressSanitizer and UBSan.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build run test package
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

if [ "${MONDLANDUNG_SKIP_SANITIZERS:-0}" != 1 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMONDLANDUNG_SANITIZE=ON >/dev/null
    cmake --build build-sanitize -j "$jobs"
    ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE no-sanitize
fi
