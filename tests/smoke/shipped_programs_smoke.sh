#!/usr/bin/env bash
# The programs the x86 package ships, the 32-bit QuillmossSetup.exe, Quillmoss.dll and
# QuillmossRename.exe, run on a host that refuses 32-bit code: through qemu-user, which scripts/test
# registers for this test alone, in a win64 prefix made by 64-bit Wine, with the product where a
# 32-bit product lies there (C:\Program Files (x86)\Quillmoss\). A program start takes seconds that
# way (see QEMU_RESERVED_VA below), so this is a few runs that reach what only the x86 build has:
# the three verbs with exact command lines and the calls the relay trace shows, the library's
# registration by the 32-bit regsvr32 (its class in the registry's 32-bit view) and its removal,
# then one batch of renames with its journal, and its undo. The registry is read with 64-bit Wine's
# reg, which costs no emulated start.
# Arguments: the folder of the 32-bit programs and product library, the folder of this build's
# programs (its Launch.exe starts a program with an exact command line), a scratch folder.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../setup/relay_check.sh"
source "$here/../packaging/menu_registration.sh"
shipped=$1
bin=$2
work=$3
if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  echo "skipped: this host cannot run 32-bit programs (scripts/test lets qemu-user run them for this test)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix XDG_DATA_HOME=$work/xdg-data WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
# A program that crashes fails its check at once: no debugger is started for it (under qemu one
# waits for good).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
# qemu-user gives a 32-bit program the whole 4 GiB by default, and the start of a 32-bit Wine
# process there takes a minute, growing with the space above 2 GiB (60 s at 4 GiB, 9 s at 2 GiB and
# 128 MiB, measured with qemu 7.2). The programs are not large-address aware: above 2 GiB lie only
# Wine's own host libraries, which fit in 128 MiB. A native host ignores the variable.
export QEMU_RESERVED_VA=0x88000000
trap '/usr/lib/wine/wineserver -k 2>/dev/null' EXIT
# A run that hangs fails its check rather than the whole test's time.
wine64() { timeout 600 /usr/lib/wine/wine64 "$@"; }
wine_run=wine64
launcher=$bin/Launch.exe
trace=$work/relay.trace

fail() {
  echo "[  FAILED  ] $1"
  failed=$((failed + 1))
}
ok() {
  echo "[       OK ] $1"
  passed=$((passed + 1))
}

started=$SECONDS
wine64 wineboot -i >/dev/null 2>&1
echo "prefix made in $((SECONDS - started)) s"
# One Wine server for every start below, rather than one started afresh for each; it ends by itself
# half a minute after the last, also when this test is killed before its trap can end it.
/usr/lib/wine/wineserver -p30
drive=$WINEPREFIX/drive_c
product=$drive/Program\ Files\ \(x86\)/Quillmoss
mkdir -p "$product"
cp "$shipped/QuillmossSetup.exe" "$shipped/QuillmossRename.exe" "$shipped/Quillmoss.dll" "$product/"
folder='C:\Program Files (x86)\Quillmoss\'
setup="${folder}QuillmossSetup.exe"
relay_include

# The x86 library's keys: its class in the registry's 32-bit view, its handlers in the lists both
# views share.
menu_keys 32
library="${folder}Quillmoss.dll"
as_before() {
  registry_snapshot "$work/$1" || { echo "reg export of HKLM\\Software failed"; return; }
  diff "$work/before" "$work/$1" | head -20
}
data_folder=$drive/ProgramData/Quillmoss
registered="regsvr32 /s \"$library\""
unregistered="regsvr32 /s /u \"$library\""
traced() { sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$1"; }

registry_snapshot "$work/before" || fail "reg export of HKLM\\Software failed"
# "/Install" does not wait for regsvr32: the registration appears after the program has ended (the
# Directory handler is the last key the library writes).
started=$SECONDS
relay_check "Install (relay trace)" "/Install \"$folder\"" "$(traced "$registered")"
for _ in $(seq 1000); do
  [ -n "$(registry_value "${handler_keys[1]}" "")" ] && break
  sleep 0.2
done
if [ "$(menu_registration)" = "$(menu_registration_of "$library")" ] && [ -z "$(registry_value "$class_key" 64)" ] &&
  [ -d "$data_folder" ]; then
  ok "Install registers the library (its class in the 32-bit view) and makes the data folder ($((SECONDS - started)) s)"
else
  fail "Install: registration '$(menu_registration)' (64-bit view: '$(registry_value "$class_key" 64)'), data folder $([ -d "$data_folder" ] && echo exists || echo missing)"
fi
# What the registration wrote, to be put back before "Rollback" removes it again.
registered_keys=("$class_key" "${handler_keys[@]}")
registered_views=(/reg:32 /reg:64 /reg:64)
saved() { printf 'Z:%s\\registration%s.reg' "${work//\//\\}" "$1"; }
for index in "${!registered_keys[@]}"; do
  wine64 reg export "${registered_keys[$index]}" "$(saved "$index")" "${registered_views[$index]}" /y >/dev/null 2>&1
done

# "/Uninstall" and "Rollback" wait for regsvr32: the registration is gone once the program has ended,
# and every key it made with it.
for verb in /Uninstall Rollback; do
  if [ "$verb" = Rollback ]; then
    for index in "${!registered_keys[@]}"; do
      wine64 reg import "$(saved "$index")" "${registered_views[$index]}" >/dev/null 2>&1
    done
    [ "$(menu_registration)" = "$(menu_registration_of "$library")" ] ||
      fail "Rollback: the registration was not put back: '$(menu_registration)'"
  fi
  started=$SECONDS
  relay_check "$verb (relay trace)" "$verb \"$folder\"" "$(traced "$unregistered")"
  left=$(as_before "${verb#/}")
  if [ "$(menu_registration)" = "$menu_unregistered" ] && [ -z "$left" ]; then
    ok "$verb unregisters the library before it ends, HKLM\\Software as before ($((SECONDS - started)) s)"
  else
    fail "$verb: registration '$(menu_registration)', HKLM\\Software differs: $left"
  fi
done

# A batch with a swap (B.txt and A.txt take each other's names), a missing file and a name that is
# not ASCII, with its journal; then its undo puts every file back.
batch=$drive/Batch
mkdir -p "$batch"
printf 'was A' >"$batch/A.txt"
printf 'was B' >"$batch/B.txt"
printf 'was Ünï' >"$batch/Ünï.txt"
rename="${folder}QuillmossRename.exe"
started=$SECONDS
wine64 "$rename" --journal 'C:\batch.journal' 'C:\Batch\B.txt' 'C:\Batch\A.txt' 'C:\Batch\missing.txt' \
  'C:\Batch\Ünï.txt' >"$work/rename.out" 2>"$work/rename.err"
status=$?
expected_out=$(printf '%s\r\n' 'DeleteFileOrFolder Success!' 'RenameFileOrFolder Success!' \
  'DeleteFileOrFolder Success!' 'RenameFileOrFolder Success!' "1. File doesn't exist: C:\\Batch\\missing.txt" \
  'DeleteFileOrFolder Success!' 'RenameFileOrFolder Success!' 'FileMachine: FindFirstFile failed for C:\Batch\B.txt' \
  'FileMachine: FindFirstFile failed for C:\Batch\A.txt' 'FileMachine: FindFirstFile failed for C:\Batch\Ünï.txt' \
  'RenameFileOrFolder Success!' 'RenameFileOrFolder Success!' 'RenameFileOrFolder Success!'; echo x)
expected_err=$(printf '%s\r\n' \
  'QuillmossRename: journal C:\batch.journal; to undo this batch, run: QuillmossRename --undo "C:\batch.journal"' \
  'status=3 SomeFilesFailed operation=12 succeeded=3 failed=1 message="1 files failed to rename."'; echo x)
files() { (cd "$batch" && for f in *; do printf '%s=%s;' "$f" "$(cat "$f")"; done); }
problems=""
[ "$status" -eq 3 ] || problems+=" exit code $status;"
[ "$(cat "$work/rename.out"; echo x)" = "$expected_out" ] || problems+=" output: $(od -c "$work/rename.out" | head -20);"
[ "$(cat "$work/rename.err"; echo x)" = "$expected_err" ] || problems+=" summary: $(cat "$work/rename.err");"
[ "$(files)" = "A.txt=was B;B.txt=was A;C.txt=was Ünï;" ] || problems+=" files: $(files);"
[ -s "$drive/batch.journal" ] || problems+=" no journal;"
if [ -z "$problems" ]; then ok "Rename: lines, summary, exit code and files ($((SECONDS - started)) s)"; else fail "Rename:$problems"; fi

started=$SECONDS
wine64 "$rename" --undo 'C:\batch.journal' >"$work/undo.out" 2>"$work/undo.err"
status=$?
problems=""
[ "$status" -eq 0 ] || problems+=" exit code $status;"
# The summary last, after the line naming the undo's own journal and the command that undoes it.
[ "$(tr -d '\r' <"$work/undo.err" | tail -n 1)" = 'status=0 Succeeded operation=12 succeeded=3 failed=0 message=""' ] ||
  problems+=" summary: $(cat "$work/undo.err");"
grep -q '^QuillmossRename: journal .*; to undo this undo, run: QuillmossRename --undo "' "$work/undo.err" ||
  problems+=" no undo command: $(cat "$work/undo.err");"
[ "$(files)" = "A.txt=was A;B.txt=was B;Ünï.txt=was Ünï;" ] || problems+=" files: $(files);"
if [ -z "$problems" ]; then ok "Undo: every file back ($((SECONDS - started)) s)"; else fail "Undo:$problems"; fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
