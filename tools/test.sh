#!/usr/bin/env bash
# Builds Tintpost with warnings as errors (into build-test/) and runs every test tier: unit, gui
# and e2e (a private Xvfb per test). Exits non-zero when a test fails.
#   tools/test.sh [--sanitize | --thread]
#       --sanitize: build with address and undefined-behaviour checks (into build-test-sanitize/)
#       --thread:   build with the thread sanitizer (into build-test-thread/) and run the tiers
#                   that have threads of ours: unit and gui, and the picker's e2e tests, whose
#                   grab is read on a thread of its own
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-test"
extra=()
only=()
for arg in "$@"; do
    case "$arg" in
        --sanitize)
            build="build-test-sanitize"
            extra+=("-DTINTPOST_SANITIZE=address;undefined")
            ;;
        --thread)
            build="build-test-thread"
            extra+=("-DTINTPOST_SANITIZE=thread")
            only=(-R '^(unit_|gui_|e2e_Picker$)')
            ;;
        *) echo "test.sh: unknown option '$arg'" >&2; exit 2 ;;
    esac
done

bash tools/deps.sh test
if [[ "$build" == build-test-sanitize ]]; then
    # fontconfig keeps its caches for the life of the process and never frees them; that is no
    # leak of ours. The e2e harness hands these options on to the program it starts.
    mkdir -p "$build"
    printf 'leak:libfontconfig.so\n' >"$build/lsan.supp"
    export LSAN_OPTIONS="suppressions=$PWD/$build/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1"
fi
if [[ "$build" == build-test-thread ]]; then
    # Qt and libdbus are not built with the thread sanitizer, so the locks inside them are
    # invisible to it: every allocation that Qt's pooled threads make and free under Qt's own
    # mutexes would be reported as a race. Calls from those libraries are left unwatched; our
    # own code, and what it calls, is watched in full. The e2e harness hands the options on.
    export TSAN_OPTIONS="ignore_noninstrumented_modules=1 second_deadlock_stack=1"
fi
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTPOST_WERROR=ON \
    -DTINTPOST_TESTS=ON "${extra[@]}"
cmake --build "$build" -j "$jobs"
# ctest prints its summary line ("100% tests passed, ..." or "..% tests passed, N tests failed")
# and exits non-zero when any test failed.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 "${only[@]}"
