#!/usr/bin/env bash
# Checks one commit message against the rules in HACKING.md: a subject of at most 72 characters,
# a blank line, and a body that says why, wrapped at 72 (lines indented by four spaces or a tab,
# such as commands and output, may be longer). Lines git drops (comments, and everything after
# the scissors line of `commit -v`) are not part of the message.
#   tools/check-commit-msg.sh FILE [NAME]   FILE holds the message; NAME is what reports call it
set -euo pipefail

file=$1
name=${2:-$1}
mapfile -t lines < <(sed -e '/^# -\{24\} >8 -\{24\}$/,$d' -e '/^#/d' "$file")
# Trailing blank lines are not part of the message either.
while ((${#lines[@]} > 0)) && [[ -z "${lines[-1]//[[:space:]]/}" ]]; do
    unset 'lines[-1]'
done

problems=()
subject=${lines[0]-}
if [[ -z "$subject" ]]; then
    problems+=("no subject")
elif ((${#subject} > 72)); then
    problems+=("the subject has ${#subject} characters, more than 72")
fi
if ((${#lines[@]} < 3)); then
    problems+=("no body: say why the change is made")
elif [[ -n "${lines[1]}" ]]; then
    problems+=("the second line is not blank")
fi
for ((i = 2; i < ${#lines[@]}; i++)); do
    line=${lines[i]}
    if ((${#line} > 72)) && [[ "$line" != "    "* && "$line" != $'\t'* ]]; then
        problems+=("line $((i + 1)) of the body has ${#line} characters, more than 72")
    fi
done

if ((${#problems[@]} > 0)); then
    for p in "${problems[@]}"; do
        echo "$name: $p" >&2
    done
    exit 1
fi
