#!/bin/sh
# Installs what is missing, builds the game (in build-run, without tests)
# and starts it. Arguments go to the game.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build run
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DBUILD_TESTING=OFF -DMONDLANDUNG_BENCH=OFF >/dev/null
cmake --build build-run --target mondlandung hilfe_pdf
# The help button looks for Hilfe.pdf in the working directory.
cd build-run/data
exec ../src/mondlandung "$@"
