#!/usr/bin/env bash
# Runs one Windows program under the project's Wine prefix (CTest's emulator).
# Usage: wine-run.sh [--prefix=DIR] PROGRAM.exe [ARGS...]
# Without a display of the caller's it runs the program inside its own Xvfb.
#
# Now and then (about once in 300 runs) a Wine process dies at start: it ends
# at once with a failure status and without writing anything. Such a run, and
# only such a run, is started once more. A program that started has written
# something by then (every test program prints its banner first), so any run
# that wrote a byte, succeeded, or took longer than a moment stands as it is.
# The retry is announced on standard error with the fixed marker
#   wine-run: start-up death retried: ...
# and appended as one line to $TALLYRA_RETRY_LOG (default: wine-retries.log
# beside the prefix folder, that is in the build tree), which tools/test-all.sh counts.
#
# The program writes to files, never to the caller's pipes: the first Wine
# process of a session starts Wine's services, which inherit its standard
# handles, and a reader of such a pipe would wait for its end until they stop.
# What the program wrote is copied to this script's own standard output and
# error when it ends (or when this script is stopped), byte for byte; when both
# of them are the same (CTest reads both through one pipe), one file keeps the
# program's order of the two. TALLYRA_RUN_TIMEOUT (seconds; CTest sets it a
# little below the test's own limit) ends a program that runs longer, so that
# what it wrote is still shown.
set -euo pipefail
prefix_folder=
if [[ "${1:-}" == --prefix=* ]]; then
  prefix_folder=${1#--prefix=}
  export WINEPREFIX=${TALLYRA_WINEPREFIX:-$prefix_folder}
  shift
fi
: "${WINEPREFIX:?set WINEPREFIX or pass --prefix=DIR}"
# A test that CTest gave a bed other than bed 0 runs in that bed's prefix and
# display (tools/test-bed.sh); CTest names it as "id:N,slots:1".
if [[ "${CTEST_RESOURCE_GROUP_0_BEDS:-}" =~ ^id:([1-9][0-9]*), ]]; then
  bed=${BASH_REMATCH[1]}
  bed_prefix=TALLYRA_BED${bed}_PREFIX bed_display=TALLYRA_BED${bed}_DISPLAY
  : "${!bed_prefix:?bed $bed was not started (tools/test-bed.sh)}"
  WINEPREFIX=${!bed_prefix} DISPLAY=${!bed_display}
  export DISPLAY
fi
export WINEPREFIX
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ -f "$WINEPREFIX/.tallyra-ready-2" ] || tallyra_ensure_prefix

retry_log=${TALLYRA_RETRY_LOG:-$(dirname "${prefix_folder:-$WINEPREFIX}")/wine-retries.log}
# A start-up death ends well within this; a program that runs longer started.
startup_seconds=${TALLYRA_STARTUP_SECONDS:-10}

command=("$WINE" "$@")
[ -n "${DISPLAY:-}" ] || command=(xvfb-run -a -s "-screen 0 1280x1024x24" "${command[@]}")
# timeout ends the program and whatever it started (its process group).
[ -z "${TALLYRA_RUN_TIMEOUT:-}" ] ||
  command=(timeout --kill-after=5 "$TALLYRA_RUN_TIMEOUT" setpriv --pdeathsig KILL "${command[@]}")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyra-wine-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
out=$scratch/out
err=$scratch/err
same_stream=
[ /proc/self/fd/1 -ef /proc/self/fd/2 ] && same_stream=1
status=0
child=

# Runs the command once with its output going to files; sets `status`,
# `took_ms` and `wrote` (bytes written).
run_once() {
  local start
  : >"$out"
  : >"$err"
  start=${EPOCHREALTIME//[.,]/}
  # The program dies with this script: CTest ends a test that runs over its
  # time by killing the emulator. It runs in the background so that a signal
  # to this script is handled at once (on_signal).
  if [ -n "$same_stream" ]; then
    setpriv --pdeathsig KILL "${command[@]}" <&0 >"$out" 2>&1 &
  else
    setpriv --pdeathsig KILL "${command[@]}" <&0 >"$out" 2>"$err" &
  fi
  child=$!
  status=0
  wait "$child" || status=$?
  child=
  took_ms=$(((${EPOCHREALTIME//[.,]/} - start) / 1000))
  wrote=$(($(stat -c %s "$out") + $(stat -c %s "$err")))
}

# What the program wrote, to this script's own outputs.
pass_output() {
  cat "$out"
  [ -n "$same_stream" ] || cat "$err" >&2
  if [ "$status" -eq 124 ] && [ -n "${TALLYRA_RUN_TIMEOUT:-}" ]; then
    echo "wine-run: ended after ${TALLYRA_RUN_TIMEOUT} s: $*" >&2
  fi
}

on_signal() {
  [ -z "$child" ] || kill -KILL "$child" 2>/dev/null || true
  pass_output "$@"
  exit 143
}
trap 'on_signal "$@"' TERM INT HUP

startup_death() {
  [ "$status" -ne 0 ] && [ "$wrote" -eq 0 ] && [ "$took_ms" -lt $((startup_seconds * 1000)) ]
}

run_once
if startup_death; then
  note="status $status after $took_ms ms without output: $*"
  echo "wine-run: start-up death retried: $note" >&2
  echo "$(date -u '+%Y-%m-%dT%H:%M:%SZ') $note" >>"$retry_log" || true
  run_once
  if startup_death; then
    echo "wine-run: start-up death again, not retried: status $status after $took_ms ms" >&2
  fi
fi
pass_output "$@"
exit "$status"
