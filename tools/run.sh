#!/usr/bin/env bash
# Builds Tintpost (Release, into build/) and starts it on this X11 display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/deps.sh build run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTINTPOST_TESTS=OFF -DTINTPOST_BENCH=OFF
cmake --build build --target tintpost
exec build/tintpost "$@"
