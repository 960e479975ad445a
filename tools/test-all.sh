#!/usr/bin/env bash
# Sets up, holds the includes to the rooms' table, builds the Windows
# configurations, the two release builds (the native one with its tests) and the
# ThreadSanitizer tree side by side with warnings as errors, and runs every
# test: the native ones directly (the scan's again under ThreadSanitizer), the
# README's run command, the Windows ones under Wine on a display of their own,
# then makes the packages and tests them under Wine's msiexec.
# TALLYRA_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${TALLYRA_BUILD_ROOT:-build}")
export TALLYRA_BUILD_ROOT=$root
# Where the time goes: each phase's seconds, printed again at the end.
phases=()
phase_start=$SECONDS
phase_name=
phase() {
  [ -z "$phase_name" ] || phases+=("$(printf '%6d s  %s' $((SECONDS - phase_start)) "$phase_name")")
  phase_name=$1
  phase_start=$SECONDS
  [ -z "$phase_name" ] || echo "=== $phase_name"
}
phase "set-up and room check"
tools/setup.sh
tools/check-rooms.py
phase "builds"
# Nothing here reads debug information: the trees are built without it.
export TALLYRA_DEBUG_INFO=OFF
# The largest trees first, so that the small ones fill the processors at the end.
# The native tests are built and run in the Release tree alone: it compiles
# every portable target with the optimiser (and the warnings only it gives),
# and a second native tree would compile the same files again for no check.
tools/build.sh win64 win64-release native-release native-tsan win32
status=0
phase "native tests"
ctest --test-dir "$root/native-release" --output-on-failure -j "$(nproc)" || status=1
phase "ThreadSanitizer"
# The scan's threads under ThreadSanitizer: the scan's tests and the command line's.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# The two programs side by side, one processor each; their output one after the other.
"$root/native-tsan/tests/scan_tests" --gtest_filter='Scan*:PosixSearch*' >"$root/tsan-scan.log" 2>&1 & tsan_scan=$!
"$root/native-tsan/tests/cli/cli_tests" >"$root/tsan-cli.log" 2>&1 & tsan_cli=$!
wait "$tsan_scan" || status=1
wait "$tsan_cli" || status=1
cat "$root/tsan-scan.log" "$root/tsan-cli.log"
unset TSAN_OPTIONS
phase "fuzzing"
# Every parser fuzzed for 20 seconds with ASan and UBSan, two at a time (one
# processor each).
fuzz/run-all.sh 20 "$root/fuzz" lang textfile & fuzz_a=$!
fuzz/run-all.sh 20 "$root/fuzz" registry commandline & fuzz_b=$!
wait "$fuzz_a" || status=1
wait "$fuzz_b" || status=1
phase "the README's run command"
# Before the test bed: the command starts its own, without a display.
tests/e2e/run-command.sh "$root" || status=1
phase "Wine test bed"
# One bed (display, prefix, wineserver) per processor: the tests with windows
# wait on the display more than they compute, and each needs a bed to itself.
beds=$(nproc)
[ "$beds" -ge 2 ] || beds=2
source tools/test-bed.sh
tallyra_bed_start "$root/win64" "$beds"
# Every failure counts the first time. The one exception is a Wine process that
# dies at start without a word (about once in 300 runs): tools/wine-run.sh
# knows it by that signature, runs it once more and notes it in this log.
tools/check-wine-run.sh "$root/win64" || status=1
export TALLYRA_RETRY_LOG=$root/win64/wine-retries.log
rm -f "$TALLYRA_RETRY_LOG"
# Each test in a bed of its own, as many at a time as there are beds: tests
# with windows share a display's cursor and focus, and a prefix's registry.
phase "Wine tests"
ctest --test-dir "$root/win64" --output-on-failure -j "$beds" --resource-spec-file "$TALLYRA_BEDS_FILE" || status=1
phase "package"
tools/package.sh --no-build || status=1
tests/package/run.sh "$root" || status=1
retries=0
[ ! -f "$TALLYRA_RETRY_LOG" ] || retries=$(wc -l <"$TALLYRA_RETRY_LOG")
phase ""
echo "Time by phase:"
printf '%s\n' "${phases[@]}"
printf '%6d s  in all\n' "$SECONDS"
echo "Wine start-up deaths retried: $retries"
[ "$retries" -eq 0 ] || sed 's/^/  /' "$TALLYRA_RETRY_LOG"
exit $status
