#!/usr/bin/env bash
# The longest round trip of the window's GUI thread (a _NET_WM_PING answered from its event loop)
# while a clipboard owner misbehaves, case by case, over several runs of the e2e cases that
# measure it. Not a test: run it on an idle machine and read the figures.
#   bench/owner_round_trips.sh [build-dir] [runs]     (defaults: build-test, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-test}"
runs="${2:-5}"
exe="$build/tests/e2e_ClipboardOwners"
[[ -x "$exe" ]] || { echo "no $exe: build with tools/test.sh first" >&2; exit 1; }

for ((i = 0; i < runs; i++)); do
    "$exe" --gtest_filter='Owners/*' | grep -F '[  FIGURE  ]' || true
done | sed -e 's/^\[  FIGURE  \] longest round trip with //' |
    awk -F': ' '{ v = $2 + 0; n[$1]++; s[$1] += v; if (v > m[$1]) m[$1] = v }
         END { for (k in n) printf "%-70s max %7.1f ms   mean %7.1f ms   (%d runs)\n", k, m[k], s[k] / n[k], n[k] }'
