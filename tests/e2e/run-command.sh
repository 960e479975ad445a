#!/usr/bin/env bash
# The README's first command, tools/run-tallyra.sh, as a newcomer runs it
# without a display: it builds the help file beside Tallyra.exe (where the
# caption's question mark looks for it), opens the program on a folder, prints
# its rows and totals line, and saves a screenshot.
# Usage: tests/e2e/run-command.sh [BUILD_ROOT]   (default: build, or TALLYRA_BUILD_ROOT)
# The build tree's Tallyra.chm is deleted first, so that only the command can
# have made it. Run it outside a test bed: the command starts its own in the
# tree's prefix.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(realpath -m "${1:-${TALLYRA_BUILD_ROOT:-build}}")
build=$root/win64
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallyra-run-command.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
check() {  # check DESCRIPTION COMMAND...: runs the command, passes or fails on its status
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; status=1; fi
}

mkdir -p "$scratch/Folder/Photos"
printf '%01000d' 0 >"$scratch/Folder/Photos/p.jpg"
printf 'abc' >"$scratch/Folder/own.txt"
rm -f "$build/Tallyra.chm"

shot=$scratch/shot.png
run_status=0
env -u DISPLAY TALLYRA_BUILD_ROOT="$root" TALLYRA_WAIT=120 tools/run-tallyra.sh "$scratch/Folder" "$shot" \
  >"$scratch/out.txt" 2>"$scratch/err.txt" || run_status=$?
sed 's/^/  /' "$scratch/err.txt" "$scratch/out.txt"
check "tools/run-tallyra.sh succeeds" test "$run_status" -eq 0
check "Tallyra.chm lies beside Tallyra.exe" test -f "$build/Tallyra.chm" -a -f "$build/Tallyra.exe"
check "the help file is a compiled help file" test "$(head -c 4 "$build/Tallyra.chm" 2>/dev/null)" = ITSF
check "the rows are printed" grep -q $'\\\\Photos\t1,000\r$' "$scratch/out.txt"  # Wine's line ends
check "the last line names the screenshot" test "$(tail -n 1 "$scratch/out.txt")" = "$shot"
check "the screenshot is a PNG image" test "$(head -c 4 "$shot" 2>/dev/null | tail -c 3)" = PNG
exit $status
