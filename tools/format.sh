#!/usr/bin/env bash
# Formats every tracked C++ source with the repository's .clang-format.
#   tools/format.sh           rewrites the files in place
#   tools/format.sh --check   changes nothing; lists what would change and exits non-zero if any
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(-i)
case "${1-}" in
    "") ;;
    --check) mode=(--dry-run --Werror) ;;
    *) echo "format.sh: unknown option '$1'" >&2; exit 2 ;;
esac

mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
[[ ${#files[@]} -eq 0 ]] && exit 0
clang-format "${mode[@]}" -- "${files[@]}"
