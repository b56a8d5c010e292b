#!/bin/sh
# Installs what is missing, builds everything with the tests and runs every
# test: once in a normal build (build-test) and once built with
# AddressSanitizer and UBSan (build-sanitize). Each folder is configured
# with the tests on and built before its tests run, and each test brings
# its folder up to date first, so no test runs a program older than the
# source.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build run test package
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

if [ "${MONDLANDUNG_SKIP_SANITIZERS:-0}" != 1 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMONDLANDUNG_SANITIZE=ON \
          -DBUILD_TESTING=ON -DMONDLANDUNG_BENCH=OFF >/dev/null
    cmake --build build-sanitize -j "$jobs"
    ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs" -LE no-sanitize
fi
