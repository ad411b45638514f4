#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan (into build-fuzz/) and runs each
# from its checked-in corpus (tests/fuzz/corpus/<target>/) with its dictionary, the given number
# of seconds (default 60) split evenly between the targets. Exits non-zero when a target finds a
# crash, a sanitizer report or a broken check; the input that did it is left in build-fuzz/ as
# <target>-crash-* (or -leak-*, -timeout-*). Naming targets runs only those.
#   tools/fuzz.sh [seconds] [target...]   targets: ColourCore DesktopEntry SettingsFile ElfNote
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
    echo "fuzz.sh: seconds must be a whole number, not '$seconds'" >&2
    exit 2
fi
shift $(($# > 0 ? 1 : 0))

# The longest input each target is given: a script of slot operations, an Exec line or a few
# arguments, a settings file, a small ELF file (the seeds are under 2 KB).
declare -A max_len=([ColourCore]=256 [DesktopEntry]=512 [SettingsFile]=512 [ElfNote]=2048)
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(ColourCore DesktopEntry SettingsFile ElfNote)
for t in "${targets[@]}"; do
    if [[ -z ${max_len[$t]-} ]]; then
        echo "fuzz.sh: no fuzz target '$t' (${!max_len[*]})" >&2
        exit 2
    fi
done
share=$((seconds / ${#targets[@]}))
[[ $share -lt 1 ]] && share=1

bash tools/deps.sh test
build="build-fuzz"
CXX=clang++ cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
failed=()
for t in "${targets[@]}"; do
    # New inputs go to a working corpus in the build folder; the checked-in seeds stay as they are.
    mkdir -p "corpus/$t"
    dict=()
    [[ -f ../tests/fuzz/$t.dict ]] && dict=(-dict="../tests/fuzz/$t.dict")
    echo "== $t: $share s"
    if ! "./${t}_fuzz" -max_total_time="$share" -max_len="${max_len[$t]}" -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$t-" "${dict[@]}" "corpus/$t" \
        "../tests/fuzz/corpus/$t"; then
        failed+=("$t")
    fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
    echo "fuzz.sh: failed: ${failed[*]}" >&2
    exit 1
fi
