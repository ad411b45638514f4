#!/usr/bin/env bash
# The commit-message check: a table of messages against the rules, and the history check on a
# repository of its own, where commits older than the check are left alone and a later one that
# breaks the rules is reported.
#   check_commits_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

long=$(printf 'x%.0s' {1..73})
ok72=$(printf 'x%.0s' {1..72})
# expected status, message (printf format), what the case is
cases=(
    0 "Room: what it does now\n\nWhy it does.\n" "subject and body"
    0 "$ok72\n\n$ok72\n" "72 characters each"
    0 "Room: x\n\nWhy.\n\n    $long $long\n" "an indented command may be long"
    0 "Room: x\n\nWhy.\n# $long\n" "comments are not the message"
    0 "Room: x\n\nWhy.\n\n\n" "trailing blank lines"
    1 "Room: x\n" "no body"
    1 "Room: x\n\n\n" "an empty body"
    1 "$long\n\nWhy.\n" "a long subject"
    1 "Room: x\nWhy.\n" "no blank line"
    1 "Room: x\n\n$long\n" "a long body line"
    1 "\n\nWhy.\n" "no subject"
)
passed=0 failed=0
for ((i = 0; i < ${#cases[@]}; i += 3)); do
    # shellcheck disable=SC2059  # the cases are formats
    printf "${cases[i + 1]}" >"$work/msg"
    status=0
    bash "$src/tools/check-commit-msg.sh" "$work/msg" "case" 2>/dev/null || status=$?
    if [[ $status -eq ${cases[i]} ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: ${cases[i + 2]}: exited $status"
    fi
done

repo="$work/repo"
mkdir -p "$repo/tools"
cp "$src/tools/check-commit-msg.sh" "$repo/tools/"
git -C "$repo" init -q
commit() { git -C "$repo" -c user.name=t -c user.email=t@t commit -q --allow-empty "$@"; }
commit -m "an old subject that was written long before any rule about it was checked"
cp "$src/tools/check-commits.sh" "$repo/tools/"
git -C "$repo" add tools
commit -m "Commits: their messages checked" -m "So that the rules are kept."
commit -m "Room: a later change that says why" -m "Because."
if out=$(bash "$repo/tools/check-commits.sh" 2>&1); then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    echo "FAIL: a history that keeps the rules since the check: $out"
fi
commit -m "Room: no body"
status=0
out=$(bash "$repo/tools/check-commits.sh" 2>&1) || status=$?
if [[ $status -eq 1 ]] && grep -q '"Room: no body": no body' <<<"$out" &&
    [[ $(grep -c ': ' <<<"$out") -eq 1 ]]; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
    echo "FAIL: a later commit without a body: exited $status: $out"
fi

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
