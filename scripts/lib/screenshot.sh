# Screenshots of the virtual X display, for the demo and for looking at a window under test.
# Sourced by the scripts; defines functions only. Needs ImageMagick's import (scripts/bootstrap
# installs Debian's imagemagick).

# qm_screenshot OUT.png [WINDOW_TITLE]: writes the whole screen of $DISPLAY (the display
# qm_with_display gives its command) to OUT.png, or only the X window whose title is WINDOW_TITLE
# (a top-level window of a Wine program carries its Windows title), cut to that window. Returns
# non-zero, with a line on standard error, when there is no display or the picture cannot be taken.
qm_screenshot() {
  local out=$1 title=${2:-} window=root
  if [ -z "${DISPLAY:-}" ]; then
    echo "screenshot: no X display (run inside qm_with_display)" >&2
    return 1
  fi
  if ! command -v import >/dev/null; then
    echo "screenshot: ImageMagick's import is missing (scripts/bootstrap installs imagemagick)" >&2
    return 1
  fi
  if [ -n "$title" ]; then
    # xwininfo (x11-utils) finds the window by its title.
    window=$(xwininfo -name "$title" 2>/dev/null | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    if [ -z "$window" ]; then
      echo "screenshot: no window titled \"$title\" on $DISPLAY" >&2
      return 1
    fi
  fi
  # Called by its full path: the first convert on the PATH need not be ImageMagick's.
  if ! /usr/bin/import -window "$window" "$out" 2>/dev/null; then
    echo "screenshot: import could not take the picture of $DISPLAY" >&2
    return 1
  fi
}
