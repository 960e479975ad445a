#!/usr/bin/env bash
# Builds the fuzz targets of the native core (clang, libFuzzer, ASan, UBSan) and
# runs each for SECONDS on a fresh copy of its seed corpus in fuzz/corpus/, so a
# run never grows the committed seeds. Exits non-zero when any target finds
# something; the input that did it is kept in BUILD_DIR/findings/.
# Usage: fuzz/run-all.sh [SECONDS] [BUILD_DIR] [TARGET...]
#   targets: lang textfile registry commandline savedscan ncdu (all when none is named)
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SECONDS_EACH=${1:-60}
OUT=$(mkdir -p "${2:-$SRC/build-fuzz}" && cd "${2:-$SRC/build-fuzz}" && pwd)
shift $(($# < 2 ? $# : 2))
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(lang textfile registry commandline savedscan ncdu)

CXX=${CXX_FUZZ:-clang++}
FLAGS=(-std=c++20 -g -O1 -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Werror
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$SRC" -isystem "$OUT/rapidjson-include"
  -fsanitize-ignorelist="$OUT/rapidjson-include/ignore.txt")

TEXTFILE=(core/Text.cpp textfile/StdioFile.cpp textfile/StdioFile_posix.cpp textfile/StdioFileEx.cpp
  textfile/CodePage_posix.cpp)
# The saved-scan readers build the tree of scan/ (its search unused) and, for
# the export written back, the ncdu export of model/.
SAVEDSCAN=(core/Text.cpp scan/FolderChildren.cpp scan/FolderFiles.cpp scan/FolderNode.cpp scan/FolderScan.cpp
  scan/DirectorySearch_posix.cpp scan/ProblemReason_posix.cpp textfile/LinesFile.cpp textfile/FileReplace_posix.cpp
  textfile/StdioFile.cpp textfile/StdioFile_posix.cpp textfile/StdioFileEx.cpp textfile/CodePage_posix.cpp
  savedscan/ScanFile.cpp savedscan/SavedScan.cpp savedscan/NcduImport.cpp savedscan/TreeChecks.cpp)
MODEL=(model/NcduExport.cpp model/TreeExport.cpp model/CsvField.cpp model/FileRows.cpp model/FileViews.cpp model/Rows.cpp
  model/RowSort.cpp model/SizeFormat.cpp model/SizeUnits.cpp model/SortCompare.cpp)
sources_of() {
  case "$1" in
    lang) echo fuzz/LanguageFileFuzzer.cpp lang/LanguageTable.cpp "${TEXTFILE[@]}" ;;
    textfile) echo fuzz/TextFileFuzzer.cpp "${TEXTFILE[@]}" ;;
    registry) echo fuzz/RegistryScriptFuzzer.cpp com/RegistryScript.cpp com/Registrar.cpp core/Text.cpp ;;
    commandline) echo fuzz/CommandLineFuzzer.cpp app/CommandLine.cpp core/Text.cpp ;;
    savedscan) echo fuzz/SavedScanFuzzer.cpp "${SAVEDSCAN[@]}" -lz ;;
    ncdu) echo fuzz/NcduExportFuzzer.cpp "${SAVEDSCAN[@]}" "${MODEL[@]}" -lz ;;
    *) echo "unknown fuzz target: $1" >&2; return 1 ;;
  esac
}
# Inputs longer than this teach little and slow a short run down.
max_len_of() {
  case "$1" in
    lang | textfile | ncdu) echo 20000 ;;
    *) echo 4096 ;;
  esac
}

build() {
  local target=$1 binary="$OUT/$1_fuzzer" sources
  sources=$(sources_of "$target")
  # Rebuilt when any source or header it may include is newer than the binary.
  if [ -x "$binary" ] && [ -z "$(find "$SRC/fuzz" "$SRC/core" "$SRC/textfile" "$SRC/lang" "$SRC/com" "$SRC/app" "$SRC/scan" "$SRC/model" "$SRC/savedscan" \
    \( -name '*.cpp' -o -name '*.h' \) -newer "$binary" -print -quit)" ]; then
    return 0
  fi
  echo "== building $target"
  # shellcheck disable=SC2086  # the list of sources splits on blanks
  (cd "$SRC" && "$CXX" "${FLAGS[@]}" -DTALLYRA_SOURCE_DIR="\"$SRC\"" -o "$binary" $sources)
}

failed=()
mkdir -p "$OUT/findings" "$OUT/logs" "$OUT/rapidjson-include"
# RapidJSON's own folder alone on the include path, as the CMake build has it.
ln -sfn /usr/include/rapidjson "$OUT/rapidjson-include/rapidjson"
# RapidJSON's own stack does arithmetic on its null pointer before its first
# allocation (internal/stack.h, Reserve): not ours to mend, so its headers are
# not instrumented; the readers built on it are.
echo 'src:*/rapidjson/*' >"$OUT/rapidjson-include/ignore.txt"
for target in "${TARGETS[@]}"; do
  build "$target"
  work="$OUT/corpus-work/$target"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$SRC/fuzz/corpus/$target/"* "$work/"
  log="$OUT/logs/$target.log"
  echo "== fuzzing $target for ${SECONDS_EACH}s (log: $log)"
  status=0
  "$OUT/${target}_fuzzer" -max_total_time="$SECONDS_EACH" -max_len="$(max_len_of "$target")" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$OUT/findings/$target-" "$work" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+(DONE|INITED)' "$log" | tail -1 || true
  grep -E '^stat::number_of_executed_units' "$log" || true
  if [ "$status" -ne 0 ]; then
    echo "!! $target: finding (exit $status); see $log and $OUT/findings/" >&2
    grep -E 'invariant broken|ERROR: |runtime error|SUMMARY' "$log" | head -5 >&2 || true
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings in ${TARGETS[*]}"
