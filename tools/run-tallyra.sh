#!/usr/bin/env bash
# Builds Tallyra and opens it under Wine on a folder given as a Linux path.
# With a display it shows the window until you close it. Without one it runs
# on its own Xvfb, waits until the scan has ended (the window shows its
# progress meanwhile), prints the list, saves a screenshot and prints the
# screenshot's path.
# Building Tallyra builds its help file beside it, so the caption's question
# mark opens it.
# Usage: tools/run-tallyra.sh FOLDER [SCREENSHOT.png]
# TALLYRA_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 FOLDER [SCREENSHOT.png]" >&2; exit 2; }
folder=$(realpath "$1")
root=$(realpath -m "${TALLYRA_BUILD_ROOT:-build}")
build=$root/win64
shot=${2:-$root/tallyra-screenshot.png}
tools/setup.sh
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake >/dev/null
cmake --build "$build" -j "$(nproc)" --target Tallyra tallyra-probe >/dev/null
exe=$build/Tallyra.exe
probe=$build/tallyra-probe.exe

if [ -n "${DISPLAY:-}" ]; then
  export WINEPREFIX=${TALLYRA_WINEPREFIX:-$build/wineprefix}
  source tools/wine-env.sh
  tallyra_ensure_prefix
  exec "$WINE" "$exe" "$("$WINE" winepath -w "$folder" 2>/dev/null)"
fi

export TALLYRA_NO_PRINTER=1
source tools/test-bed.sh
tallyra_bed_start "$build"
"$WINE" "$exe" "$("$WINE" winepath -w "$folder" 2>/dev/null)" &
tallyra_pid=$!
if ! "$WINE" "$probe" --timeout=${TALLYRA_WAIT:-300}; then
  echo "Tallyra did not end its scan in time (TALLYRA_WAIT, seconds)" >&2
  kill "$tallyra_pid" 2>/dev/null || true
  exit 1
fi
sleep 1   # let the last paint reach the screen
import -window root "$shot"
"$WINE" "$probe" --timeout=10 --close >/dev/null || true
wait "$tallyra_pid" || true
echo "$shot"
