#!/usr/bin/env bash
# QuillmossRename on a console, as a person at a terminal sees it: Wine gives a program started on
# a terminal a console, and `script` gives the program a terminal. Every name shows as it is, a
# progress line tells how far the batch is and is gone at the end, and redirected output keeps
# its bytes.
set -uo pipefail
wine_run=$1
bin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failed=1; fi
}

mkdir "$work/photos"
for i in $(seq 1 300); do printf 'p%s' "$i" >"$work/photos/p$i.txt"; done
printf 'cafe' >"$work/photos/café ü ж.txt"
typescript=$work/typescript
# The pattern is the program's to expand, as cmd leaves it; the terminal speaks UTF-8.
(cd "$work/photos" && LANG=C.UTF-8 script -qfec "'$wine_run' '$bin/QuillmossRename.exe' --verbose '*.txt'" \
  "$typescript" >/dev/null 2>&1 </dev/null)
# What the terminal shows, escape sequences and carriage returns aside.
shown=$(sed -e 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$typescript" | tr -d '\r' | grep -vE '^(Script (started|done) .*)?$')

check "the batch ran" '[ -f "$work/photos/A.txt" ] && [ "$(ls "$work/photos" | wc -l)" -eq 301 ]'
check "a name that is not ASCII shows as it is, on standard output and standard error" \
  'grep -qF "FileMachine: FindFirstFile failed for Z:" <<<"$shown" && grep -qF "café ü ж.txt -> " <<<"$shown"'
check "the progress line counts the batch" 'grep -qE "(moved aside|renamed) [0-9,]+ of 301" <<<"$shown"'
check "the progress line is gone at the end" \
  '! tail -n 3 <<<"$shown" | grep -qE "(moved aside|renamed) [0-9,]+ of"'
check "the summary line ends it" 'tail -n 1 <<<"$shown" | grep -qE "^status=0 Succeeded operation=12 succeeded=301 failed=0"'

# Redirected: no progress, the bytes as ever.
mkdir "$work/redirected"
printf 'x' >"$work/redirected/café.txt"
(cd "$work/redirected" && LANG=C.UTF-8 "$wine_run" "$bin/QuillmossRename.exe" '*.txt' >"$work/out" 2>"$work/err" </dev/null)
check "redirected, standard output holds the UTF-8 bytes with CR LF" \
  'grep -q "$(printf "café.txt\r")" "$work/out"'
check "redirected, no progress line" '! grep -qE "moved aside|renamed [0-9]" "$work/err"'

[ "$failed" -eq 0 ]
