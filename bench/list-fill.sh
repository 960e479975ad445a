#!/usr/bin/env bash
# Times, under Wine, how the main window shows a folder of many subfolders
# (each holding one file): from Tallyra.exe's start to the scan's end, from the
# scan's end to the rows in the list, the slowest answer of the window in each
# phase (tallyra-probe --answers), and a sort by every column, ascending and
# descending, by clicks on the headers (tallyra-probe --sort-each), and a
# double click into one subfolder and Up back (--navigate). Every
# column is shown (the settings key of the test bed's prefix is set for it).
# Run by hand; the tree is made once under the build tree.
# Usage: bench/list-fill.sh [SUBFOLDERS] [ROUNDS]   (default 100000 and 3)
#   TALLYRA_BUILD: the win64 build tree (default build/win64)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-100000}
rounds=${2:-3}
build=$(realpath "${TALLYRA_BUILD:-build/win64}")
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake >/dev/null
cmake --build "$build" -j2 --target Tallyra tallyra-probe >/dev/null

tree=$build/bench-trees/folders-$count
if [ ! -f "$tree.stamp" ]; then
  rm -rf "$tree"
  python3 - "$tree" "$count" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "folder%06d" % i)
    os.makedirs(folder)
    with open(os.path.join(folder, "f"), "wb") as f:
        f.write(b"x" * ((i * 7919) % 4096))
PY
  touch "$tree.stamp"
fi

export TALLYRA_NO_PRINTER=1
source tools/test-bed.sh
tallyra_bed_start "$build"
windows_folder=$("$WINE" winepath -w "$tree" 2>/dev/null)
"$WINE" reg add 'HKCU\Software\Brimvale\Tallyra' /v Columns /t REG_SZ \
  /d 'share:100,files:70,folders:70,disksize:100,changed:140' /f >/dev/null 2>&1
work=$(mktemp -d)
trap 'rm -rf "$work"; tallyra_bed_stop' EXIT

echo "folder: $windows_folder ($count subfolders), $rounds rounds, build $build, load $(cut -d' ' -f1 /proc/loadavg)"
for round in $(seq "$rounds"); do
  start=$(date +%s.%N)
  "$WINE" "$build/Tallyra.exe" "$windows_folder" >/dev/null 2>&1 &
  pid=$!
  if ! "$WINE" "$build/tallyra-probe.exe" --timeout=1800 --answers --sort-each --navigate >"$work/rows.txt" 2>"$work/answers.txt"; then
    echo "Tallyra's scan did not end" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  end=$(date +%s.%N)
  "$WINE" "$build/tallyra-probe.exe" --timeout=10 --close >/dev/null 2>&1 || true
  wait "$pid" || true
  echo "round $round: $(printf '%.1f' "$(echo "$end - $start" | bc)") s in all, $(($(wc -l <"$work/rows.txt") - 1)) rows"
  grep -E 'during the scan|rows shown|slowest sort|navigation' "$work/answers.txt" | sed 's/^tallyra-probe: /  /'
done
echo "load $(cut -d' ' -f1 /proc/loadavg) at the end"
