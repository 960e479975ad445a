#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (CTest's emulator).
# Usage: wine-run.sh [--prefix=DIR] PROGRAM.exe [ARGS...]
# Without a display of the caller's it runs the program inside its own Xvfb.
set -e
if [[ "${1:-}" == --prefix=* ]]; then
  export WINEPREFIX=${TALLYRA_WINEPREFIX:-${1#--prefix=}}
  shift
fi
: "${WINEPREFIX:?set WINEPREFIX or pass --prefix=DIR}"
export WINEPREFIX
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ -f "$WINEPREFIX/.tallyra-ready-2" ] || tallyra_ensure_prefix
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$WINE" "$@"
fi
exec "$WINE" "$@"
