#!/usr/bin/env bash
# Runs the demonstration on a virtual X display with Qt's accessibility
# bridge on and looks at it as a screen reader does, through AT-SPI: prints
# the window's tree (the canvas, its scroll bars with their values, the
# objects it draws with their positions), sets a scroll bar's value and
# checks that the content scrolled.
#
#     scripts/atspi-check.sh [--no-install] [demo-executable]
#
# Installs the packages it needs when they are missing (at-spi2-core,
# python3-pyatspi, dbus-x11, xvfb, xauth, xdotool), or, with --no-install, ends with
# code 77 (skipped) instead. The executable defaults to the build tree's
# ($DRIFTPANE_BUILD_DIR, else build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
install=1
if [ "${1:-}" = "--no-install" ]; then install=0; shift; fi
demo="${1:-${DRIFTPANE_BUILD_DIR:-$root/build}/src/demo/driftpane-demo}"

packages=(at-spi2-core python3-pyatspi dbus-x11 xvfb xauth xdotool)
if [ "$install" -eq 1 ]; then
  "$root/scripts/install-deps.sh" "${packages[@]}"
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "SKIP: missing package: $p"
      exit 77
    fi
  done
fi
if [ ! -x "$demo" ]; then
  echo "atspi-check: no demo executable at $demo (build the driftpane-demo target first)" >&2
  exit 2
fi

# Debian's own Python has the bindings. A session bus of its own (the
# accessibility bus is started on it), a display of its own, a bounded run;
# the buses' and the display's own messages are shown only when it fails.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- /usr/bin/python3 "$root/scripts/atspi_check.py" "$demo" 2>"$log" || status=$?
if [ "$status" -ne 0 ]; then cat "$log" >&2; fi
exit "$status"
