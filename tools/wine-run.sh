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
# What the program writes is copied to this script's own standard output and
# error as it comes, byte for byte; when both of them are the same (CTest reads
# both through one pipe), one file keeps the program's order of the two.
set -euo pipefail
prefix_folder=
if [[ "${1:-}" == --prefix=* ]]; then
  prefix_folder=${1#--prefix=}
  export WINEPREFIX=${TALLYRA_WINEPREFIX:-$prefix_folder}
  shift
fi
: "${WINEPREFIX:?set WINEPREFIX or pass --prefix=DIR}"
export WINEPREFIX
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
[ -f "$WINEPREFIX/.tallyra-ready-2" ] || tallyra_ensure_prefix

retry_log=${TALLYRA_RETRY_LOG:-$(dirname "${prefix_folder:-$WINEPREFIX}")/wine-retries.log}
# A start-up death ends well within this; a program that runs longer started.
startup_seconds=${TALLYRA_STARTUP_SECONDS:-10}

command=("$WINE" "$@")
[ -n "${DISPLAY:-}" ] || command=(xvfb-run -a -s "-screen 0 1280x1024x24" "${command[@]}")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyra-wine-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
same_stream=
[ /proc/self/fd/1 -ef /proc/self/fd/2 ] && same_stream=1

# Runs the command once with its output going to files copied to ours as they
# grow; sets `status`, `took_ms` and `wrote` (bytes written).
run_once() {
  local out=$scratch/out err=$scratch/err start pid followers=()
  : >"$out"
  : >"$err"
  start=${EPOCHREALTIME//[.,]/}
  # The program and the copying die with this script: CTest ends a test that
  # runs over its time by killing the emulator, and then waits until nobody
  # holds its pipe.
  if [ -n "$same_stream" ]; then
    setpriv --pdeathsig KILL "${command[@]}" <&0 >"$out" 2>&1 &
  else
    setpriv --pdeathsig KILL "${command[@]}" <&0 >"$out" 2>"$err" &
  fi
  pid=$!
  setpriv --pdeathsig KILL tail -c +1 -s 0.05 --pid="$pid" -f "$out" &
  followers+=($!)
  if [ -z "$same_stream" ]; then
    setpriv --pdeathsig KILL tail -c +1 -s 0.05 --pid="$pid" -f "$err" >&2 &
    followers+=($!)
  fi
  status=0
  wait "$pid" || status=$?
  wait "${followers[@]}" || true
  took_ms=$(((${EPOCHREALTIME//[.,]/} - start) / 1000))
  wrote=$(($(stat -c %s "$out") + $(stat -c %s "$err")))
}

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
exit "$status"
