# What this host can run, and how to start Wine for each architecture. Sourced by the scripts and
# by every build's wine-run; defines functions only.

# Whether this host can execute 32-bit x86 programs, found by starting one (the 32-bit Wine
# loader): some kernels are built without IA-32 emulation and refuse every 32-bit program, and
# nothing short of trying tells them apart. Only that refusal ("Exec format error", exit code 126)
# means "no": a 32-bit Wine that fails for another reason is a broken installation, and the script
# stops rather than quietly testing less. QM_HOST_32BIT_PROBE names another program to try, whose
# failure of any kind means "no", so that the 64-bit-only path can be exercised on a host that runs
# both. On "no", qm_host_32bit_reason says why. The answer is kept for the rest of the script.
qm_host_runs_32bit() {
  if [ -z "${qm_host_32bit:-}" ]; then
    local probe=${QM_HOST_32BIT_PROBE:-/usr/lib/wine/wine} output status=0
    # Another run's qemu entry would answer for the host: the probe waits until no run holds one
    # and takes off an entry whose run ended without taking it off itself.
    local lock
    exec {lock}>>"$qm_i386_lock_file"
    if [ -z "${QM_I386_EMULATION_OWNER:-}" ]; then
      qm_i386_take_lock -s "$lock" "waiting for another run's smoke test of the 32-bit programs to end"
      qm_i386_remove_stale_entry
    fi
    output=$("$probe" --version {lock}>&- 2>&1) || status=$?
    exec {lock}>&-
    # Bash words a refusal "<script>: line N: <program>: cannot execute binary file: Exec format error".
    output=$(printf '%s\n' "$output" | head -n 1 | sed 's/^.*: line [0-9]*: //')
    output=${output#"$probe: "}
    if [ "$status" -eq 0 ]; then
      qm_host_32bit=yes
    elif [ "$status" -eq 126 ] || [ -n "${QM_HOST_32BIT_PROBE:-}" ]; then
      qm_host_32bit=no
      [ "$status" -eq 126 ] || output="exit code $status"
      qm_host_32bit_reason="starting the 32-bit program $probe failed: $output"
    else
      echo "wine: the 32-bit Wine loader $probe fails (exit code $status${output:+: $output});" \
        "reinstall wine32:i386 (scripts/bootstrap)" >&2
      exit 1
    fi
  fi
  [ "$qm_host_32bit" = yes ]
}

# The architecture of a Windows executable (32 or 64) from its PE header, or nothing when the file
# is not one.
qm_pe_arch() {
  local offset machine
  [ -f "$1" ] || return 0
  [ "$(head -c 2 "$1" 2>/dev/null)" = MZ ] || return 0
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' ')
  case $machine in
    014c) echo 32 ;;
    8664) echo 64 ;;
  esac
}

# qm_wine_loader ARCH: sets qm_loader to the Wine loader for programs of that architecture (32 or
# 64). Debian's wine wrapper always picks the 32-bit loader once it is installed, so the loaders
# are named directly. The 64-bit loader needs WINELOADER to start Wine's helper programs with
# itself; the 32-bit one finds its 64-bit twin on its own, as under Debian's wrapper. On a host
# that cannot run 32-bit programs, asking for the 32-bit loader fails here with the reason rather
# than with "Exec format error" from deep inside Wine.
qm_wine_loader() {
  case $1 in
    64)
      qm_loader=/usr/lib/wine/wine64
      export WINELOADER=$qm_loader
      ;;
    32)
      if ! qm_host_runs_32bit; then
        echo "wine: this host cannot run 32-bit programs ($qm_host_32bit_reason)" >&2
        return 126
      fi
      qm_loader=/usr/lib/wine/wine
      unset WINELOADER
      ;;
    *)
      echo "wine: unknown architecture '$1'" >&2
      return 2
      ;;
  esac
}

# qm_wine_prefix_make LOADER: makes the prefix WINEPREFIX names where it is missing, for programs
# whose windows are shown under Xvfb. There is no window manager there, and Wine waits two seconds
# for one to take each window it hides (every message box that closes): windows that no manager
# handles close at once. A prefix made before that setting gets it too (a file marks it done).
qm_wine_prefix_make() {
  local unmanaged=$WINEPREFIX/.quillmoss-unmanaged-windows
  [ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot -i >/dev/null 2>&1
  if [ ! -f "$unmanaged" ]; then
    "$1" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    touch "$unmanaged"
  fi
}

# qm_with_display COMMAND...: runs COMMAND with a virtual X display of its own. The server picks a
# free display number itself (xvfb-run -a, started twice at once, can pick one number twice and
# fail), so parts of a run can each have one side by side.
qm_with_display() {
  local number_file xvfb number="" status=0
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      number=$(head -n 1 "$number_file" | tr -dc '0-9')
      break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "wine-host: the virtual X display (Xvfb) did not start" >&2
    kill "$xvfb" 2>/dev/null
    return 1
  fi
  DISPLAY=:$number "$@" || status=$?
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  return "$status"
}

# qm_wine ARCH ARGS...: runs Wine with the loader of that architecture.
qm_wine() {
  qm_wine_loader "$1" || return
  shift
  "$qm_loader" "$@"
}

# On a host that refuses 32-bit programs, qemu-user can run them, slowly: enough for a smoke run of
# the programs the installer ships, not for a whole suite. qm_i386_emulation_on registers qemu's
# i386 interpreter with binfmt_misc (mounting binfmt_misc first when it is not), under a name of
# our own, and remembers what it added; qm_i386_emulation_off removes exactly that. While the entry
# is there, every program that tries finds that this host runs 32-bit programs, so callers keep
# it registered only while the smoke runs and take it off whatever happens (a trap). On failure it
# returns non-zero with qm_i386_emulation_reason set.
# One run at a time holds the entry: it holds this file's lock (exclusive) from before it registers
# the entry until it has taken it off, and every probe of the host holds it shared. An entry found
# by whoever holds the lock was left by a run that was killed. The runs the owner starts (its
# smoke) carry QM_I386_EMULATION_OWNER and take no lock. Children get no copy of the lock's
# descriptor (callers close it for them with {qm_i386_lock}>&-), so none keeps it after the run.
qm_i386_entry=quillmoss-i386
qm_i386_lock_file=/tmp/quillmoss-i386.lock
# qm_i386_take_lock -s|-x FD WHY: takes the lock shared or exclusive, saying WHY when it must wait.
qm_i386_take_lock() {
  flock -n "$1" "$2" || {
    echo "wine-host: $3" >&2
    flock "$1" "$2"
  }
}

qm_i386_remove_stale_entry() {
  local entry=/proc/sys/fs/binfmt_misc/$qm_i386_entry
  if [ -e "$entry" ]; then
    if echo -1 >"$entry"; then
      echo "wine-host: took off the binfmt_misc entry $qm_i386_entry that a run which ended left behind" >&2
    else
      echo "wine-host: cannot take off the binfmt_misc entry $qm_i386_entry that a run which ended left behind" >&2
    fi
  fi
}

qm_i386_emulation_on() {
  local binfmt=/proc/sys/fs/binfmt_misc qemu=/usr/bin/qemu-i386-static problem
  qm_i386_added= qm_i386_mounted=
  if [ ! -x "$qemu" ]; then
    qm_i386_emulation_reason="$qemu is not installed (scripts/bootstrap installs qemu-user-static)"
    return 1
  fi
  exec {qm_i386_lock}>>"$qm_i386_lock_file"
  qm_i386_take_lock -x "$qm_i386_lock" "waiting for other runs of the tests to finish with the 32-bit host probe or smoke test"
  qm_i386_remove_stale_entry
  if [ -e "$binfmt/$qm_i386_entry" ]; then
    qm_i386_emulation_reason="binfmt_misc holds an entry $qm_i386_entry that cannot be taken off"
    qm_i386_emulation_off
    return 1
  fi
  if [ ! -e "$binfmt/register" ]; then
    if ! problem=$(mount -t binfmt_misc binfmt_misc "$binfmt" 2>&1); then
      qm_i386_emulation_reason="binfmt_misc cannot be mounted at $binfmt (${problem:-mount failed})"
      qm_i386_emulation_off
      return 1
    fi
    qm_i386_mounted=yes
  fi
  # The i386 ELF header (executables and position-independent ones), as qemu's own entry has it.
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  if ! problem=$( (printf '%s' ":$qm_i386_entry:M::$magic:$mask:$qemu:F" >"$binfmt/register") 2>&1); then
    qm_i386_emulation_reason="the i386 entry cannot be registered with binfmt_misc (${problem:-no permission})"
    qm_i386_emulation_off
    return 1
  fi
  qm_i386_added=yes
  export QM_I386_EMULATION_OWNER=$$
  if ! /usr/lib/wine/wine --version {qm_i386_lock}>&- >/dev/null 2>&1; then
    qm_i386_emulation_reason="the 32-bit Wine loader does not start under $qemu"
    qm_i386_emulation_off
    return 1
  fi
}

qm_i386_emulation_off() {
  local binfmt=/proc/sys/fs/binfmt_misc
  if [ -n "${qm_i386_added:-}" ] && [ -e "$binfmt/$qm_i386_entry" ]; then
    echo -1 >"$binfmt/$qm_i386_entry" || echo "wine-host: cannot remove $binfmt/$qm_i386_entry" >&2
  fi
  qm_i386_added=
  if [ -n "${qm_i386_mounted:-}" ]; then
    umount "$binfmt" || echo "wine-host: cannot unmount $binfmt" >&2
  fi
  qm_i386_mounted=
  unset QM_I386_EMULATION_OWNER
  if [ -n "${qm_i386_lock:-}" ]; then
    exec {qm_i386_lock}>&-
    qm_i386_lock=
  fi
}

# qm_prefix_state PREFIX: "busy" while a program other than Wine's own system processes (the
# server, the services, the desktop's explorer, rpcss) runs in that prefix, "idle" when only those
# run, "empty" when none does.
qm_prefix_state() {
  local prefix=$1 proc command state=empty
  for proc in /proc/[0-9]*; do
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    command=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)
    case "${command%% *}" in
      "") ;;
      */wineserver | */wineserver64 | *\\services.exe | *\\winedevice.exe | *\\plugplay.exe | *\\svchost.exe | \
        *\\explorer.exe | *\\rpcss.exe) state=idle ;;
      *) echo busy; return ;;
    esac
  done 2>/dev/null
  echo "$state"
}

# qm_end_idle_prefix PREFIX: until it is killed, ends the prefix's Wine server once nothing but
# Wine's own system processes has run in it for 30 s. A system process started by a test program
# (the desktop's explorer for its first window, rpcss for COM) inherits the test's output, and now
# and then outlives the program: ctest then waits for that output to end until its time-out,
# though the test has long ended.
qm_end_idle_prefix() {
  local prefix=$1 idle=0
  while sleep 5; do
    if [ "$(qm_prefix_state "$prefix")" != idle ]; then
      idle=0
    elif [ $((idle += 5)) -ge 30 ]; then
      WINEPREFIX=$prefix wineserver -k 2>/dev/null
      idle=0
    fi
  done
}
