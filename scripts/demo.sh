#!/usr/bin/env bash
# Installs what is missing, builds the demonstration and starts it. Without a
# display it renders the window to a PNG file and says where it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DRIFTPANE_BUILD_DIR:-$root/build}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target driftpane-demo
exec "$build/src/demo/driftpane-demo" "$@"
