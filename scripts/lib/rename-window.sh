# The rename window (QuillmossRenameW.exe) on a small batch of photos, driven as a person would
# (DriveWindow.exe), for the demo and the README's picture. Sourced after wine-host.sh and
# screenshot.sh; defines functions only. They run the programs of the folder qm_rw_bin, of the
# architecture qm_rw_bits (DriveWindow reads the list view in the program's own memory layout, so
# both come from one build), in WINEPREFIX.

qm_rw_class=QuillmossRenameW
qm_rw_title="Quillmoss Rename"

# qm_rw_drive ARGS...: DriveWindow.exe (its output is UTF-8 lines ending in LF).
qm_rw_drive() {
  qm_wine "$qm_rw_bits" "$qm_rw_bin/DriveWindow.exe" "$@"
}

# qm_rw_sample_photos: puts a few photos into C:\Photos and their list into C:\Photos.txt (UTF-8, so
# the name that is not ASCII does not depend on how Wine reads a command line). One listed photo is
# missing, and a file outside the batch already has the third one's new name (C.jpg), so the window
# asks before that file goes to the recycle bin. Sets qm_rw_rows to the rows the preview shows.
qm_rw_sample_photos() {
  local photos=$WINEPREFIX/drive_c/Photos
  rm -rf "$photos"
  mkdir -p "$photos"
  printf 'photo 2041' >"$photos/IMG_2041.JPG"
  printf 'photo holiday 2' >"$photos/holiday 2.jpg"
  printf 'photo holiday 10' >"$photos/holiday 10.jpg"
  printf 'photo Zürich' >"$photos/Zürich, Grossmünster.jpg"
  printf 'not one of the batch' >"$photos/C.jpg"
  printf '%s\r\n' 'C:\Photos\IMG_2041.JPG' 'C:\Photos\holiday 2.jpg' 'C:\Photos\holiday 10.jpg' \
    'C:\Photos\Zürich, Grossmünster.jpg' 'C:\Photos\IMG_2042.JPG' >"$WINEPREFIX/drive_c/Photos.txt"
  qm_rw_rows=5
}

# qm_rw_start_display_session: ends the prefix's Wine processes, so that the ones the window starts
# (the desktop's explorer among them) belong to the virtual display of this run (DISPLAY), and lets
# message boxes close without waiting for a window manager.
qm_rw_start_display_session() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  qm_wine_loader "$qm_rw_bits"
  qm_wine_prefix_make "$qm_loader"
}

# qm_rw_open LOG: starts the window on C:\Photos.txt, its output (the engine's diagnostic lines) going
# to LOG, and waits for its preview (qm_rw_pid is its Linux process).
qm_rw_open() {
  qm_wine "$qm_rw_bits" "$qm_rw_bin/QuillmossRenameW.exe" --list 'C:\Photos.txt' >"$1" 2>&1 &
  qm_rw_pid=$!
  qm_rw_drive wait-rows "$qm_rw_class" "$qm_rw_rows" 60000 >/dev/null
}

qm_rw_summary() {
  qm_rw_drive text "$qm_rw_class" 1001
}

# qm_rw_wait_change OLD_SUMMARY: waits (2 minutes at most) until the summary says something else
# and the window takes buttons again (History is off while a batch runs).
qm_rw_wait_change() {
  local summary
  for _ in $(seq 240); do
    summary=$(qm_rw_summary)
    if [ "$summary" != "$1" ] && [ "$(qm_rw_drive state "$qm_rw_class" 1006)" = "enabled visible" ]; then
      return 0
    fi
    sleep 0.5
  done
  echo "rename window: the summary still reads \"$summary\"" >&2
  return 1
}

# qm_rw_close: closes the window, sets qm_rw_exit to its exit code and ends the prefix's Wine
# processes before the virtual display goes.
qm_rw_close() {
  qm_rw_drive close "$qm_rw_class"
  qm_rw_exit=0
  wait "$qm_rw_pid" || qm_rw_exit=$?
  qm_rw_pid=
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# qm_rw_abandon: after a step failed, ends the window and the prefix's Wine processes.
qm_rw_abandon() {
  if [ -n "${qm_rw_pid:-}" ]; then
    kill "$qm_rw_pid" 2>/dev/null || true
    wait "$qm_rw_pid" 2>/dev/null || true
  fi
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
