#!/usr/bin/env bash
# Builds and runs the language-file fuzzer (clang, libFuzzer, ASan, UBSan); native only.
# Usage: fuzz/lang-fuzz.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT=${1:-$SRC/build-fuzz}
SECONDS_TO_RUN=${2:-60}
mkdir -p "$OUT/lang-corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$SRC" -o "$OUT/lang_fuzzer" \
  "$SRC/fuzz/LanguageFileFuzzer.cpp" "$SRC/core/Text.cpp" \
  "$SRC/lang/LanguageTable.cpp" "$SRC/textfile/StdioFile.cpp" "$SRC/textfile/StdioFile_posix.cpp" \
  "$SRC/textfile/StdioFileEx.cpp" "$SRC/textfile/CodePage_posix.cpp"
# Seeds: the shipped files, read as text (first byte 0).
for f in "$SRC"/lang/files/*.txt; do
  { printf '\0'; cat "$f"; } >"$OUT/lang-corpus/seed-$(basename "$f")"
done
"$OUT/lang_fuzzer" -max_total_time="$SECONDS_TO_RUN" -max_len=20000 "$OUT/lang-corpus"
