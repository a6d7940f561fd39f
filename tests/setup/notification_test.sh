#!/usr/bin/env bash
# The setup program's calls as Wine's relay trace shows them (see relay_check.sh), for every verb,
# an unknown one, none, and a command too long to start.
set -uo pipefail
wine_run=$1
bin=$2
source "$(dirname "$0")/relay_check.sh"
launcher=$bin/Launch.exe
trace=$(mktemp)
trap 'rm -f "$trace"' EXIT

relay_include
setup='C:\qm-tests\notify\QuillmossSetup.exe'
"$wine_run" cmd /c 'mkdir C:\qm-tests\notify' >/dev/null 2>&1
"$wine_run" cmd /c "copy /y $(printf '%s' "Z:${bin//\//\\}\\QuillmossSetup.exe") $setup" >/dev/null 2>&1

relay_check "Install" '/Install "C:\Program Files\Quillmoss\"' \
  'regsvr32 /s \"C:\\Program Files\\Quillmoss\\Quillmoss.dll\"'
relay_check "Uninstall" '/Uninstall "C:\Program Files\Quillmoss\"' \
  'regsvr32 /s /u \"C:\\Program Files\\Quillmoss\\Quillmoss.dll\"'
relay_check "Rollback" 'Rollback "C:\Program Files\Quillmoss\"' \
  'regsvr32 /s /u \"C:\\Program Files\\Quillmoss\\Quillmoss.dll\"'
relay_check "UnknownVerb" '/install "C:\Program Files\Quillmoss\"' ''
relay_check "NoVerb" '' ''
relay_check "TooLongCommand" "/Install \"C:\\$(printf 'x%.0s' {1..1000})\\\"" ''

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
