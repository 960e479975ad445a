#!/usr/bin/env bash
# Configures and builds with warnings as errors: build/native, build/win64,
# build/win32, the release builds build/native-release and build/win64-release,
# and build/native-tsan, the scan's tests under ThreadSanitizer.
# Usage: build.sh [native|win64|win32|native-release|win64-release|native-tsan][:TARGET]...
#   (default: the first three)
#   CONFIG:TARGET builds only that target of the configuration (CONFIG:all
#   every one). Without one, win32 builds the product and core_tests, and
#   win64-release the product: their test programs with windows are the same
#   code as win64's, built and run there. native-tsan builds the two test
#   programs it runs (scan_tests: core_tests' files of the scan), the others
#   all their targets, tests included.
# The configurations build side by side, sharing the `nproc` jobs (one make
# jobserver), so that no processor waits while one tree links.
# TALLYRA_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=${TALLYRA_BUILD_ROOT:-build}
configs=("$@"); [ ${#configs[@]} -gt 0 ] || configs=(native win64 win32)
jobs=$(nproc)
dirs=()
goals=()
for c in "${configs[@]}"; do
  target=
  case $c in *:*) target=${c#*:}; c=${c%%:*} ;; esac
  case $c in
    native) args=(); default=all ;;
    win64)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake); default=all ;;
    win32)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw32.cmake); default="tallyra_product core_tests" ;;
    native-release) args=(-DCMAKE_BUILD_TYPE=Release -DTALLYRA_TESTS=ON); default=all ;;
    win64-release)  args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release -DTALLYRA_TESTS=ON)
                    default=tallyra_product ;;
    native-tsan) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=thread
                       -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread); default="scan_tests cli_tests" ;;
    *) echo "unknown configuration: $c" >&2; exit 2 ;;
  esac
  # One make per tree: the targets of a configuration named twice join.
  for i in "${!dirs[@]}"; do
    if [ "${dirs[$i]}" = "$root/$c" ]; then
      goals[i]+=" ${target:-$default}"
      continue 2
    fi
  done
  # TALLYRA_DEBUG_INFO=OFF (CI) leaves the debug information out; the
  # ThreadSanitizer tree keeps it for the lines of its reports.
  debug_info=${TALLYRA_DEBUG_INFO:-ON}
  [ "$c" != native-tsan ] || debug_info=ON
  cmake -S . -B "$root/$c" -DTALLYRA_WERROR=ON -DTALLYRA_DEBUG_INFO="$debug_info" "${args[@]}" >/dev/null
  dirs+=("$root/$c")
  goals+=("${target:-$default}")
done

# Makefile trees build under one make, each tree a recursive make sharing its
# jobs; any other generator builds one tree after another.
makefiles=1
for d in "${dirs[@]}"; do [ -f "$d/Makefile" ] || makefiles=; done
if [ -z "$makefiles" ] || [ ${#dirs[@]} -eq 1 ]; then
  for i in "${!dirs[@]}"; do
    read -ra targets <<<"${goals[$i]}"
    cmake --build "${dirs[$i]}" -j "$jobs" --target "${targets[@]}"
  done
  exit 0
fi
top=$(mktemp)
trap 'rm -f "$top"' EXIT
{
  echo "all:"
  for i in "${!dirs[@]}"; do
    printf 'all: tree%d\ntree%d:\n\t+$(MAKE) --no-print-directory -C %q %s\n' "$i" "$i" "${dirs[$i]}" "${goals[$i]}"
  done
} >"$top"
make -f "$top" -j "$jobs" --output-sync=target
