#!/usr/bin/env bash
# Times, in one run and interleaved over a few rounds, a plain FindFirstFileExW
# walk (find_walk.exe), the scan engine without a window (scan_time.exe) and
# Tallyra.exe on the same folder under Wine, and prints the medians and their
# ratios to the walk. Each is timed as a whole process; Tallyra from its start
# to the end of its scan, as tallyra-probe sees it in the window (its window's
# start-up included).
# Run by hand; the cache is warmed by one untimed walk first.
# Usage: bench/wine-compare.sh FOLDER [ROUNDS]
#   FOLDER: a Linux path (turned into Z:\...) or a Windows path (C:\..., \\server\share)
#   TALLYRA_BUILD: the win64 build tree (default build/win64); the targets are built there.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 FOLDER [ROUNDS]" >&2; exit 2; }
folder=$1
rounds=${2:-5}
build=$(realpath "${TALLYRA_BUILD:-build/win64}")
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake >/dev/null
cmake --build "$build" -j2 --target Tallyra tallyra-probe find_walk scan_time >/dev/null

export TALLYRA_NO_PRINTER=1
source tools/test-bed.sh
tallyra_bed_start "$build"
case $folder in
  [A-Za-z]:* | \\*) windows_folder=$folder ;;
  *) windows_folder=$("$WINE" winepath -w "$(realpath "$folder")" 2>/dev/null) ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"; tallyra_bed_stop' EXIT

now() { date +%s.%N; }

time_walk() {
  local start
  start=$(now)
  "$WINE" "$build/bench/find_walk.exe" "$windows_folder" >"$work/walk.txt" 2>&1
  echo "$(now) - $start" | bc
}

time_engine() {
  local start
  start=$(now)
  "$WINE" "$build/bench/scan_time.exe" "$windows_folder" >"$work/engine.txt" 2>&1
  echo "$(now) - $start" | bc
}

time_tallyra() {
  local start end pid
  start=$(now)
  "$WINE" "$build/Tallyra.exe" "$windows_folder" >/dev/null 2>&1 &
  pid=$!
  if ! "$WINE" "$build/tallyra-probe.exe" --timeout=1800 >"$work/rows.txt" 2>&1; then
    echo "Tallyra's scan did not end" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  end=$(now)
  "$WINE" "$build/tallyra-probe.exe" --timeout=10 --close >/dev/null 2>&1 || true
  wait "$pid" || true
  echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "folder: $windows_folder, $rounds rounds"
time_walk >/dev/null  # warms the cache
echo "find_walk: $(cat "$work/walk.txt")"
walk_times=()
engine_times=()
tallyra_times=()
for round in $(seq "$rounds"); do
  # Alternate the order, so that none always meets another's leftovers.
  if [ $((round % 2)) -eq 1 ]; then
    walk_times+=("$(time_walk)")
    engine_times+=("$(time_engine)")
    tallyra_times+=("$(time_tallyra)")
  else
    tallyra_times+=("$(time_tallyra)")
    engine_times+=("$(time_engine)")
    walk_times+=("$(time_walk)")
  fi
  printf 'round %d: find_walk %.2f s, scan_time %.2f s, Tallyra %.2f s\n' "$round" "${walk_times[-1]}" \
    "${engine_times[-1]}" "${tallyra_times[-1]}"
done
echo "scan_time: $(cat "$work/engine.txt")"
echo "Tallyra's totals: $(tail -n 1 "$work/rows.txt")"
walk_median=$(printf '%s\n' "${walk_times[@]}" | median)
engine_median=$(printf '%s\n' "${engine_times[@]}" | median)
tallyra_median=$(printf '%s\n' "${tallyra_times[@]}" | median)
printf 'median: find_walk %.2f s, scan_time %.2f s, Tallyra %.2f s; scan_time / find_walk %.2f, Tallyra / find_walk %.2f\n' \
  "$walk_median" "$engine_median" "$tallyra_median" "$(echo "$engine_median / $walk_median" | bc -l)" \
  "$(echo "$tallyra_median / $walk_median" | bc -l)"
