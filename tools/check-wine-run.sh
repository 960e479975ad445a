#!/usr/bin/env bash
# Checks tools/wine-run.sh on real Wine processes: only a run that fails at once
# without a byte of output is started again, once, with the marker line and a
# line in the retry log; every other run stands, its output passed on unchanged.
# Needs a running test bed (tools/test-bed.sh). Usage: check-wine-run.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: check-wine-run.sh BUILD_DIR}
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tallyra-check-wine-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TALLYRA_RETRY_LOG=$work/retries.log
failures=0
windows_path() { echo "Z:${1//\//\\}"; }

# check NAME EXPECTED_STATUS EXPECTED_RUNS EXPECTED_RETRIES EXPECTED_STDOUT CMD_LINE
# The command line runs in cmd and counts its runs in the file "runs" (%R%).
check() {
  local name=$1 status=$2 runs=$3 retries=$4 stdout=$5 line=$6 got got_runs got_retries got_markers
  rm -f "$work/runs" "$TALLYRA_RETRY_LOG"
  R=$(windows_path "$work/runs") \
    "$tools/wine-run.sh" --prefix="$build/wineprefix" cmd /c "echo.>>%R%& $line" >"$work/out" 2>"$work/err"
  got=$?
  got_runs=$(cat "$work/runs" 2>/dev/null | grep -c .)
  got_retries=$(cat "$TALLYRA_RETRY_LOG" 2>/dev/null | grep -c .)
  got_markers=$(grep -c '^wine-run: start-up death retried: ' "$work/err")
  if [ "$got" != "$status" ] || [ "$got_runs" != "$runs" ] || [ "$got_retries" != "$retries" ] ||
     [ "$got_markers" != "$retries" ] || [ "$(cat "$work/out"; echo x)" != "$(printf "$stdout"; echo x)" ]; then
    echo "check-wine-run: $name: status $got, runs $got_runs, retries $got_retries, markers $got_markers," \
         "output '$(cat "$work/out")' (expected $status, $runs, $retries, $retries, '$(printf "$stdout")')" >&2
    cat "$work/err" >&2
    failures=$((failures + 1))
  fi
}

marker=$(windows_path "$work/first")
check "silent failure at once: retried once, then it stands" 3 2 1 "" "exit 3"
check "silent failure once, then a run: retried" 0 2 1 "started\r\n" \
  "if exist $marker (echo started) else (echo.>$marker& exit 5)"
check "output, then failure: not retried, output unchanged" 4 1 0 "hello\r\n" "echo hello& exit 4"
check "only standard error, then failure: not retried" 6 1 0 "" "echo oops 1>&2& exit 6"
check "silent success: not retried" 0 1 0 "" "exit 0"
export TALLYRA_STARTUP_SECONDS=0
check "silent failure after the start-up limit: not retried" 7 1 0 "" "exit 7"

if [ "$failures" -ne 0 ]; then
  echo "check-wine-run: $failures case(s) failed" >&2
  exit 1
fi
echo "check-wine-run: the start-up death signature holds (6 cases)"
