#!/usr/bin/env bash
# Checks the message of every commit made since this check came into the repository (merges
# aside, whose messages git writes) with tools/check-commit-msg.sh, and prints each that breaks
# the rules. Older commits were made before the rules were checked and are left as they are.
#   tools/check-commits.sh [REV]   the commits up to REV, by default HEAD
set -euo pipefail
cd "$(dirname "$0")/.."

rev=${1:-HEAD}
since=$(git log --diff-filter=A --format=%H "$rev" -- tools/check-commits.sh | tail -n 1)
if [[ -z "$since" ]]; then
    echo "check-commits: no commit adds tools/check-commits.sh below $rev" >&2
    exit 2
fi
message=$(mktemp)
trap 'rm -f "$message"' EXIT
failed=0 count=0
while read -r commit; do
    git log -1 --format=%B "$commit" >"$message"
    count=$((count + 1))
    bash tools/check-commit-msg.sh "$message" "$(git log -1 --format='%h "%s"' "$commit")" ||
        failed=1
done < <(git rev-list --no-merges "$since^..$rev")
((failed == 0)) && echo "check-commits: $count commits keep to the message rules"
exit "$failed"
