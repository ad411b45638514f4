#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over every tracked C++ source in a build's
# compile database (the product, its tests and the benchmarks; the build's generated moc, qrc and
# Wayland glue are not tracked and so not checked), on all cores. Exits non-zero on any finding.
#   tools/tidy.sh [BUILD_DIR]   a built tree with compile_commands.json, by default build-test/
#                               as tools/test.sh leaves it (moc's output must be there)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-test}
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "tidy.sh: no $build/compile_commands.json; build it first (tools/test.sh)" >&2
    exit 2
fi

# run-clang-tidy takes regular expressions for the files; each tracked source becomes one that
# matches its absolute path and nothing else.
root=$(printf '%s' "$PWD" | sed 's/[][\.*^$+?(){}|]/\\&/g')
mapfile -t files < <(git ls-files -- '*.cpp' | sed 's/[][\.*^$+?(){}|]/\\&/g' | sed "s|.*|^$root/&\$|")
[[ ${#files[@]} -eq 0 ]] && exit 0

# clang parses what g++ builds: a warning option only g++ knows would otherwise be an error.
# The command of each file and the count of warnings outside our code are left out of the
# output, which then holds the findings alone.
run-clang-tidy -p "$build" -j "$(nproc)" -quiet -extra-arg=-Wno-unknown-warning-option \
    "${files[@]}" 2>&1 | sed -E '/^clang-tidy(-[0-9]+)? .* -quiet /d; /[0-9]+ warnings? generated\.$/d'
