# Sourced: starts the Wine test bed for build/win64 and stops it on exit.
# An Xvfb display of its own, the prefix, a persistent wineserver, and cupsd
# with a PDF printer. Everything started here is ended by its id.
#
# tallyra_bed_start BUILD [BEDS]: with BEDS above 1, as many beds side by side,
# each a display, a copy of the prefix and a wineserver of its own (bed 0 is the
# one above), so that tests with windows, which share a display's focus and
# cursor and a prefix's registry, can run at the same time: CTest hands each
# test one bed (the beds file $TALLYRA_BEDS_FILE, given to CTest's
# resource option), and tools/wine-run.sh runs the test in it.
TALLYRA_XVFB_PIDS=()
TALLYRA_BED_PREFIXES=()
TALLYRA_CUPSD_PID=
tallyra_bed_stop() {
  local prefix
  for prefix in "${TALLYRA_BED_PREFIXES[@]}"; do WINEPREFIX=$prefix "$WINESERVER" -k >/dev/null 2>&1 || true; done
  [ -z "$TALLYRA_CUPSD_PID" ] || kill "$TALLYRA_CUPSD_PID" 2>/dev/null || true
  local pid
  for pid in "${TALLYRA_XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
}
# Starts a display of its own and prints its name.
tallyra_start_display() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  TALLYRA_XVFB_PIDS+=($!)
  for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  TALLYRA_DISPLAY_STARTED=":$n"
}
tallyra_bed_start() {
  local build beds=${2:-1}
  build=$(realpath -m "$1")
  export WINEPREFIX=${TALLYRA_WINEPREFIX:-$build/wineprefix}
  source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
  trap tallyra_bed_stop EXIT
  TALLYRA_BED_PREFIXES=("$WINEPREFIX")
  if [ -z "${DISPLAY:-}" ] || [ -n "${TALLYRA_OWN_DISPLAY:-}" ]; then
    tallyra_start_display
    export DISPLAY=$TALLYRA_DISPLAY_STARTED
  fi
  if [ -z "${TALLYRA_NO_PRINTER:-}" ]; then
    source "$(dirname "${BASH_SOURCE[0]}")/printer.sh"
    tallyra_printer_start || echo "note: no CUPS printer; printing tests will fail" >&2
  fi
  "$WINESERVER" -k >/dev/null 2>&1 || true
  tallyra_ensure_prefix
  # The other beds: copies of the ready prefix while no server holds it (a copy
  # takes seconds, a new prefix a minute), made anew each time to match bed 0.
  local bed beds_json='{"version": {"major": 1, "minor": 0}, "local": [{"beds": [{"id": "0", "slots": 1}'
  for ((bed = 1; bed < beds; bed++)); do
    local prefix=$WINEPREFIX-bed$bed
    rm -rf "$prefix"
    cp -a "$WINEPREFIX" "$prefix"
    tallyra_start_display
    export "TALLYRA_BED${bed}_PREFIX=$prefix" "TALLYRA_BED${bed}_DISPLAY=$TALLYRA_DISPLAY_STARTED"
    TALLYRA_BED_PREFIXES+=("$prefix")
    beds_json+=", {\"id\": \"$bed\", \"slots\": 1}"
  done
  if [ "$beds" -gt 1 ]; then
    export TALLYRA_BEDS_FILE=$build/beds.json
    echo "$beds_json]}]}" >"$TALLYRA_BEDS_FILE"
  fi
  # A persistent server per bed, each warmed up: the first process pays for the server start.
  for ((bed = 0; bed < beds; bed++)); do
    local prefix=${TALLYRA_BED_PREFIXES[$bed]} display=$DISPLAY
    [ "$bed" -eq 0 ] || { local name=TALLYRA_BED${bed}_DISPLAY; display=${!name}; }
    WINEPREFIX=$prefix "$WINESERVER" -p >/dev/null 2>&1
    WINEPREFIX=$prefix DISPLAY=$display "$WINE" cmd /c exit >/dev/null 2>&1 || true
  done
}
