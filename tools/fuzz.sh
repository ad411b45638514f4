#!/usr/bin/env bash
# Builds the colour core's fuzz target with clang, libFuzzer, ASan and UBSan (into build-fuzz/)
# and runs it for the given number of seconds (default 60) from the checked-in corpus. Exits
# non-zero when the target finds a crash, a sanitizer report or a broken check; the input that
# did it is left in build-fuzz/ as crash-* (or leak-*, timeout-*).
#   tools/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2
    exit 2
fi

bash tools/deps.sh test
build="build-fuzz"
CXX=clang++ cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

# New inputs go to a working corpus in the build folder; the checked-in seeds stay as they are.
mkdir -p "$build/corpus"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
./ColourCore_fuzz -max_total_time="$seconds" -max_len=256 -timeout=10 -print_final_stats=1 \
    corpus ../tests/fuzz/corpus/ColourCore
