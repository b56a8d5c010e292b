#!/bin/sh
# Installs what is missing, builds the game and starts it.
set -eu
cd "$(dirname "$0")/.."
scripts/deps.sh build run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build --target mondlandung hilfe_pdf
# The help button looks for Hilfe.pdf in the working directory.
cd build/data
exec ../src/mondlandung "$@"
