#!/usr/bin/env bash
# Configures and builds the three configurations: build/native, build/win64, build/win32.
# Usage: build.sh [native|win64|win32]...   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
configs=("$@"); [ ${#configs[@]} -gt 0 ] || configs=(native win64 win32)
jobs=$(nproc)
for c in "${configs[@]}"; do
  case $c in
    native) args=() ;;
    win64)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake) ;;
    win32)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw32.cmake) ;;
    *) echo "unknown configuration: $c" >&2; exit 2 ;;
  esac
  [ -f "build/$c/CMakeCache.txt" ] || cmake -S . -B "build/$c" "${args[@]}" >/dev/null
  cmake --build "build/$c" -j "$jobs"
done
