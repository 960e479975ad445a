# Sourced: starts the Wine test bed for build/win64 and stops it on exit.
# An Xvfb display of its own, the prefix, a persistent wineserver, and cupsd
# with a PDF printer. Everything started here is ended by its id.
TALLYRA_XVFB_PID=
TALLYRA_CUPSD_PID=
tallyra_bed_stop() {
  if [ -n "${WINEPREFIX:-}" ]; then "$WINESERVER" -k >/dev/null 2>&1 || true; fi
  [ -z "$TALLYRA_CUPSD_PID" ] || kill "$TALLYRA_CUPSD_PID" 2>/dev/null || true
  [ -z "$TALLYRA_XVFB_PID" ] || kill "$TALLYRA_XVFB_PID" 2>/dev/null || true
}
tallyra_bed_start() {
  local build=$1
  export WINEPREFIX=${TALLYRA_WINEPREFIX:-$build/wineprefix}
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  trap tallyra_bed_stop EXIT
  if [ -z "${DISPLAY:-}" ] || [ -n "${TALLYRA_OWN_DISPLAY:-}" ]; then
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    TALLYRA_XVFB_PID=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    export DISPLAY=":$n"
  fi
  if [ -z "${TALLYRA_NO_PRINTER:-}" ]; then
    source "$(dirname "${BASH_SOURCE[0]}")/printer.sh"
    tallyra_printer_start || echo "note: no CUPS printer; printing tests will fail" >&2
  fi
  "$WINESERVER" -k >/dev/null 2>&1 || true
  tallyra_ensure_prefix
  "$WINESERVER" -p >/dev/null 2>&1
  "$WINE" cmd /c exit >/dev/null 2>&1 || true   # warm-up: the first process pays for the server start
}
