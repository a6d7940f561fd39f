#!/usr/bin/env bash
# The MSI as an installer. "tables": its custom-action rows, its sequence, its files and where it
# installs (nothing runs). "install": a real install and removal under Wine's msiexec: the files in
# the install folder, and the product library's registration (which the setup program's custom
# actions start regsvr32 for) there after install and gone after removal.
# Usage: msi_test.sh tables PACKAGE.msi BITS
#        msi_test.sh install PACKAGE.msi BITS WINE_RUN PREFIX BIN_DIR
set -uo pipefail
mode=$1
msi=$2
bits=$3
passed=0
failed=0
problems=""
fail() { problems+=" $*;"; }
report() {
  if [ -z "$problems" ]; then
    echo "[       OK ] $1"; passed=$((passed + 1))
  else
    echo "[  FAILED  ] $1:$problems"; failed=$((failed + 1))
  fi
  problems=""
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# The Win32 package installs into the 32-bit program files (which a 64-bit Windows calls
# "Program Files (x86)"), the x64 one into the 64-bit program files as 64-bit components.
case $bits in
  32) program_files=ProgramFilesFolder platform=Intel component_bits=0 folder='Program Files (x86)' ;;
  64) program_files=ProgramFiles64Folder platform=x64 component_bits=256 folder='Program Files' ;;
  *) echo "msi_test.sh: BITS must be 32 or 64" >&2; exit 2 ;;
esac

# --- The rows ---
actions=$(msiinfo export "$msi" CustomAction | tail -n +4)
sequence=$(msiinfo export "$msi" InstallExecuteSequence | tail -n +4 | sort -t$'\t' -k3 -n)
field() { awk -F'\t' -v name="$1" -v column="$2" '$1 == name { print $column }' <<<"$3"; }
type_of() { field "$1" 2 "$actions"; }
has_bit() { [ $(( $1 & $2 )) -ne 0 ]; }

check_action() { # NAME COMMAND ROLLBACK(yes/no)
  local type
  type=$(type_of "$1")
  [ -n "$type" ] || { fail "$1 missing"; return; }
  [ $(( type & 0x3F )) -eq 18 ] || fail "$1: not an exe started from an installed file (type $type)"
  [ "$(field "$1" 3 "$actions")" = QuillmossSetupExe ] || fail "$1: not started from QuillmossSetup.exe"
  [ "$(field "$1" 4 "$actions")" = "$2" ] || fail "$1: command is '$(field "$1" 4 "$actions")'"
  has_bit "$type" 0x400 || fail "$1: not in the script (deferred)"
  has_bit "$type" 0x800 || fail "$1: impersonates the user"
  if [ "$3" = yes ]; then has_bit "$type" 0x100 || fail "$1: no rollback bit"
  else ! has_bit "$type" 0x100 || fail "$1: runs only on rollback"; fi
}
check_action QuillmossInstall '/Install "[INSTALLDIR]"' no
check_action QuillmossUninstall '/Uninstall "[INSTALLDIR]"' no
check_action QuillmossRollback 'Rollback "[INSTALLDIR]"' yes
report "CustomActionRows"

order=$(cut -f1 <<<"$sequence" | tr '\n' ' ')
position() { tr ' ' '\n' <<<"$order" | grep -nx "$1" | cut -d: -f1; }
# A rollback action must be in the script before the step it undoes, right next to it.
[ "$(position QuillmossRollback)" -gt "$(position InstallFiles)" ] || fail "rollback before InstallFiles"
[ $(( $(position QuillmossRollback) + 1 )) -eq "$(position QuillmossInstall)" ] || fail "rollback not right before install: $order"
[ "$(position QuillmossUninstall)" -lt "$(position RemoveFiles)" ] || fail "uninstall after RemoveFiles"
[ "$(field QuillmossInstall 2 "$sequence")" = 'NOT Installed AND NOT REMOVE' ] || fail "install condition"
[ "$(field QuillmossRollback 2 "$sequence")" = 'NOT Installed AND NOT REMOVE' ] || fail "rollback condition"
[ "$(field QuillmossUninstall 2 "$sequence")" = 'REMOVE="ALL"' ] || fail "uninstall condition"
report "InstallExecuteSequence"

table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
[ "$(field INSTALLDIR 2 "$(table Directory)")" = "$program_files" ] || fail "INSTALLDIR not under $program_files"
[ "$(msiinfo suminfo "$msi" | tr -d '\r' | sed -n 's/^Template: //p')" = "$platform;1033" ] \
  || fail "platform is not $platform"
for component in SetupProgram ProductLibrary RenameWindow RenameConsole; do
  [ $(( $(field "$component" 4 "$(table Component)") & 256 )) -eq "$component_bits" ] \
    || fail "$component: 64-bit attribute is not $component_bits"
done
report "InstallFolderAndPlatform"

# What the package installs: the four files, each the key of a component of its own in the
# install folder (a component per file, so that each file is installed and removed by itself).
shipped="Quillmoss.dll QuillmossRename.exe QuillmossRenameW.exe QuillmossSetup.exe"
files=$(table File)
[ "$(cut -f3 <<<"$files" | sort | tr '\n' ' ')" = "$shipped " ] || fail "files: $(cut -f3 <<<"$files" | tr '\n' ' ')"
components=$(table Component)
while IFS=$'\t' read -r file component _; do
  [ "$(field "$component" 6 "$components")" = "$file" ] || fail "$file is not the key of component $component"
  [ "$(field "$component" 3 "$components")" = INSTALLDIR ] || fail "$component is not in INSTALLDIR"
done <<<"$files"
[ "$(cut -f1 <<<"$components" | sort -u | wc -l)" -eq "$(wc -l <<<"$files")" ] || fail "not one component a file"
report "PackageFiles"

[ "$mode" = tables ] && finish

# --- A real install and removal ---
wine_run=$4
# The prefix wine-run uses: the one named by QM_WINE_PREFIX where a run chose another.
prefix=${QM_WINE_PREFIX:-$5}
bin=$6
source "$(dirname "$0")/menu_registration.sh"
menu_keys "$bits"
installed="$prefix/drive_c/$folder/Quillmoss"
library="C:\\$folder\\Quillmoss\\Quillmoss.dll"
windows_msi="Z:${msi//\//\\}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Wine's relay trace of msiexec shows every process started below it with its command line: the
# custom action's setup program and the regsvr32 that program starts.
"$wine_run" reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d kernel32.CreateProcessW /f >/dev/null 2>&1
msiexec() { WINEDEBUG=+relay "$wine_run" msiexec "$@" /qn 2>"$scratch/trace" >/dev/null; }
traced() { sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$1"; }
# started COMMAND: fails unless the trace shows COMMAND started exactly once.
started() {
  [ "$(grep -aF 'Call KERNEL32.CreateProcessW(' "$scratch/trace" | grep -cF "L\"$(traced "$1")\",")" -eq 1 ] ||
    fail "'$1' not started once; started: $(grep -aF 'Call KERNEL32.CreateProcessW(' "$scratch/trace" | cut -c1-200)"
}
setup="\"C:\\$folder\\Quillmoss\\QuillmossSetup.exe\""
install_folder="\"C:\\$folder\\Quillmoss\\\""

[ -z "$(registry_value "$class_key" "$bits")" ] || fail "registered before the install (left by an earlier run?)"
[ ! -e "$installed" ] || fail "$installed exists before the install"
rm -rf "$prefix/drive_c/ProgramData/Quillmoss"
registry_snapshot "$scratch/before" || fail "reg export of HKLM\\Software failed"
msiexec /i "$windows_msi" || fail "msiexec /i exit code $?"
[ "$(cd "$installed" 2>/dev/null && ls | tr '\n' ' ')" = "$shipped " ] || fail "installed: $(ls "$installed" 2>&1 | tr '\n' ' ')"
for file in $shipped; do
  cmp -s "$bin/$file" "$installed/$file" || fail "$file differs from the build's"
done
[ -d "$prefix/drive_c/ProgramData/Quillmoss" ] || fail "no product data folder"
report "InstallPutsTheFilesInPlace"

# "/Install" does not wait for regsvr32; the Directory handler is the last key the library writes.
for _ in $(seq 200); do [ -n "$(registry_value "${handler_keys[1]}" "")" ] && break; sleep 0.1; done
started "$setup /Install $install_folder"
started "regsvr32 /s \"$library\""
[ "$(menu_registration)" = "$(menu_registration_of "$library")" ] || fail "registration: '$(menu_registration)'"
report "InstallRegistersTheLibrary"

msiexec /x "$windows_msi" || fail "msiexec /x exit code $?"
[ ! -e "$installed" ] || fail "left behind: $(ls -A "$installed" | tr '\n' ' ')"
report "RemovalRemovesTheFiles"

# "/Uninstall" waits for regsvr32, and the installer for it: the registry is as before at once.
started "$setup /Uninstall $install_folder"
started "regsvr32 /s /u \"$library\""
[ "$(menu_registration)" = "$menu_unregistered" ] || fail "registration: '$(menu_registration)'"
registry_snapshot "$scratch/after" || fail "reg export of HKLM\\Software failed"
cmp -s "$scratch/before" "$scratch/after" || fail "HKLM\\Software differs: $(diff "$scratch/before" "$scratch/after" | head -20)"
report "RemovalLeavesTheRegistryAsBefore"

finish
