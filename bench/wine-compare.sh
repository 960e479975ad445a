#!/usr/bin/env bash
# Times, in one run and interleaved over a few rounds, a plain FindFirstFileExW
# walk (find_walk.exe), the scan engine without a window (scan_time.exe) and
# Tallyra.exe on the same folder under Wine, and prints the medians and their
# ratios to the walk, and the slowest answer of Tallyra's window while it
# scanned. Each is timed as a whole process; Tallyra from its start to the end
# of its scan, as tallyra-probe sees it in the window (its window's start-up
# included).
# The walk enters reparse points and checks them for loops as the scan does,
# so both read the same folders.
# Run by hand; the cache is warmed by one untimed walk first.
# Usage: bench/wine-compare.sh FOLDER [ROUNDS]
#   FOLDER: a Linux path (turned into Z:\...) or a Windows path (C:\..., \\server\share)
#   TALLYRA_BUILD: the win64 build tree (default build/win64); the targets are built there.
#     A tree configured without tests (TALLYRA_TESTS=OFF) has no tallyra-probe,
#     which only waits for the window: it then comes from build/win64.
#   TALLYRA_SCAN_THREADS: the thread counts scan_time runs with, each in every
#     round (default "0": the automatic count, as Tallyra.exe's)
#   TALLYRA_BEFORE: a folder with an older Tallyra.exe and scan_time.exe, timed
#     in the same rounds
#   TALLYRA_DISK: 1 also times scan_time --disk (sizes on disk) with each thread
#     count (the older build's too, with TALLYRA_BEFORE), and prints its ratio to
#     scan_time without it; and find_walk --handle, the plain walk listing each
#     folder from its handle as --disk does: the floor of each listing
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: $0 FOLDER [ROUNDS]" >&2; exit 2; }
folder=$1
rounds=${2:-5}
build=$(realpath "${TALLYRA_BUILD:-build/win64}")
read -r -a thread_counts <<<"${TALLYRA_SCAN_THREADS:-0}"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake >/dev/null
cmake --build "$build" -j2 --target Tallyra find_walk scan_time >/dev/null
probe_build=$build
if grep -q '^TALLYRA_TESTS:BOOL=OFF' "$build/CMakeCache.txt"; then
  probe_build=$(realpath build/win64)
  [ -f "$probe_build/CMakeCache.txt" ] || cmake -S . -B "$probe_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake >/dev/null
fi
cmake --build "$probe_build" -j2 --target tallyra-probe >/dev/null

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

time_walk() {  # [--handle]
  local start
  start=$(now)
  "$WINE" "$build/bench/find_walk.exe" ${1:-} "$windows_folder" >"$work/walk${1:-}.txt" 2>&1
  echo "$(now) - $start" | bc
}

time_engine() {  # THREADS [FOLDER OF AN OLDER scan_time.exe, or ""] [--disk]
  local start
  start=$(now)
  "$WINE" "${2:-$build/bench}/scan_time.exe" --threads="$1" ${3:-} "$windows_folder" \
    >"$work/engine$1${2:+-before}${3:+-disk}.txt" 2>&1
  echo "$(now) - $start" | bc
}

time_tallyra() {  # [FOLDER OF Tallyra.exe]
  local start end pid
  start=$(now)
  "$WINE" "${1:-$build}/Tallyra.exe" "$windows_folder" >/dev/null 2>&1 &
  pid=$!
  if ! "$WINE" "$probe_build/tallyra-probe.exe" --timeout=1800 --answers >"$work/rows.txt" 2>>"$work/answers.txt"; then
    echo "Tallyra's scan did not end" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  end=$(now)
  "$WINE" "$probe_build/tallyra-probe.exe" --timeout=10 --close >/dev/null 2>&1 || true
  wait "$pid" || true
  echo "$end - $start" | bc
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "folder: $windows_folder, $rounds rounds, build $build, load $(cut -d' ' -f1 /proc/loadavg)"
time_walk >/dev/null  # warms the cache
echo "find_walk: $(cat "$work/walk.txt")"
walk_times=()
handle_walk_times=()
declare -A engine_times
tallyra_times=()
before_times=()
engines() {
  local threads
  for threads in "${thread_counts[@]}"; do
    engine_times[$threads]+="$(time_engine "$threads") "
    [ -z "${TALLYRA_BEFORE:-}" ] || engine_times[$threads-before]+="$(time_engine "$threads" "$TALLYRA_BEFORE") "
    [ "${TALLYRA_DISK:-0}" != 1 ] || engine_times[$threads-disk]+="$(time_engine "$threads" "" --disk) "
    [ "${TALLYRA_DISK:-0}" != 1 ] || [ -z "${TALLYRA_BEFORE:-}" ] ||
      engine_times[$threads-before-disk]+="$(time_engine "$threads" "$TALLYRA_BEFORE" --disk) "
  done
}
tallyras() {
  tallyra_times+=("$(time_tallyra)")
  [ -z "${TALLYRA_BEFORE:-}" ] || before_times+=("$(time_tallyra "$TALLYRA_BEFORE")")
}
for round in $(seq "$rounds"); do
  # Alternate the order, so that none always meets another's leftovers.
  if [ $((round % 2)) -eq 1 ]; then
    walk_times+=("$(time_walk)")
    [ "${TALLYRA_DISK:-0}" != 1 ] || handle_walk_times+=("$(time_walk --handle)")
    engines
    tallyras
  else
    tallyras
    engines
    [ "${TALLYRA_DISK:-0}" != 1 ] || handle_walk_times+=("$(time_walk --handle)")
    walk_times+=("$(time_walk)")
  fi
  printf 'round %d: find_walk %.2f s, Tallyra %.2f s\n' "$round" "${walk_times[-1]}" "${tallyra_times[-1]}"
done
walk_median=$(printf '%s\n' "${walk_times[@]}" | median)
against_walk() {  # LABEL TIMES...
  local label=$1 median
  shift
  median=$(printf '%s\n' "$@" | median)
  printf '%-34s %6.2f s  %5.2f x find_walk\n' "$label" "$median" "$(echo "$median / $walk_median" | bc -l)"
}
[ "${TALLYRA_DISK:-0}" != 1 ] || echo "find_walk --handle: $(cat "$work/walk--handle.txt")"
for threads in "${thread_counts[@]}"; do
  echo "scan_time --threads=$threads: $(cat "$work/engine$threads.txt")"
  [ "${TALLYRA_DISK:-0}" != 1 ] || echo "scan_time --threads=$threads --disk: $(cat "$work/engine$threads-disk.txt")"
done
echo "Tallyra's totals: $(tail -n 1 "$work/rows.txt")"
echo "Tallyra's slowest answer while it scanned (ms, each run): $(grep -o 'scan [0-9.]* ms' "$work/answers.txt" | cut -d' ' -f2 | tr '\n' ' ')"
echo "medians of $rounds rounds, load $(cut -d' ' -f1 /proc/loadavg) at the end:"
against_walk "find_walk" "${walk_times[@]}"
[ "${TALLYRA_DISK:-0}" != 1 ] || against_walk "find_walk --handle" "${handle_walk_times[@]}"
disk_ratio() {  # LABEL KEY: the median with --disk over the median without it
  local plain disk
  # shellcheck disable=SC2086  # the times are one word each
  plain=$(printf '%s\n' ${engine_times[$2]} | median)
  # shellcheck disable=SC2086
  disk=$(printf '%s\n' ${engine_times[$2-disk]} | median)
  printf '%-34s %6.2f x without it\n' "  --disk, $1" "$(echo "$disk / $plain" | bc -l)"
}
for threads in "${thread_counts[@]}"; do
  # shellcheck disable=SC2086  # the times are one word each
  against_walk "scan_time --threads=$threads" ${engine_times[$threads]}
  [ -z "${TALLYRA_BEFORE:-}" ] || against_walk "scan_time --threads=$threads before" ${engine_times[$threads-before]}
  if [ "${TALLYRA_DISK:-0}" = 1 ]; then
    # shellcheck disable=SC2086  # the times are one word each
    against_walk "scan_time --threads=$threads --disk" ${engine_times[$threads-disk]}
    disk_ratio "threads $threads" "$threads"
    if [ -n "${TALLYRA_BEFORE:-}" ]; then
      # shellcheck disable=SC2086
      against_walk "scan_time --threads=$threads --disk before" ${engine_times[$threads-before-disk]}
      disk_ratio "threads $threads, before" "$threads-before"
    fi
  fi
done
against_walk "Tallyra.exe" "${tallyra_times[@]}"
[ -z "${TALLYRA_BEFORE:-}" ] || against_walk "Tallyra.exe before" "${before_times[@]}"
