#!/usr/bin/env bash
# Configures and builds with warnings as errors: build/native, build/win64,
# build/win32, and the release builds build/native-release, build/win64-release.
# Usage: build.sh [native|win64|win32|native-release|win64-release][:TARGET]...   (default: the first three)
#   CONFIG:TARGET builds only that target of the configuration.
# TALLYRA_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=${TALLYRA_BUILD_ROOT:-build}
configs=("$@"); [ ${#configs[@]} -gt 0 ] || configs=(native win64 win32)
jobs=$(nproc)
for c in "${configs[@]}"; do
  target=
  case $c in *:*) target=${c#*:}; c=${c%%:*} ;; esac
  case $c in
    native) args=() ;;
    win64)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake) ;;
    win32)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw32.cmake) ;;
    # The release trees hold what is shipped and benchmarked; their tests would never run.
    native-release) args=(-DCMAKE_BUILD_TYPE=Release -DTALLYRA_TESTS=OFF) ;;
    win64-release)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release -DTALLYRA_TESTS=OFF) ;;
    *) echo "unknown configuration: $c" >&2; exit 2 ;;
  esac
  cmake -S . -B "$root/$c" -DTALLYRA_WERROR=ON "${args[@]}" >/dev/null
  cmake --build "$root/$c" -j "$jobs" ${target:+--target "$target"}
done
