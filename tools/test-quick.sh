#!/usr/bin/env bash
# The quick loop: an incremental build of the native and 64-bit Windows trees,
# then the tests of the named rooms that are not labelled `slow`, natively and
# under Wine (the Wine ones without windows two at a time, those with windows
# one at a time).
# Usage: test-quick.sh [ROOM...]
# Without rooms: the rooms the working tree changes against origin/main (main
# when there is no origin), committed or not; every room when nothing changed
# or a change reaches all of them (cmake/, tools/, tests/support, the top
# CMakeLists.txt). Only a room's own tests run, not those of rooms built on it.
# TALLYRA_BUILD_ROOT names another folder for the build trees (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(realpath -m "${TALLYRA_BUILD_ROOT:-build}")
export TALLYRA_BUILD_ROOT=$root

# The rooms a changed path belongs to; "all" for a change that reaches every room.
rooms_of_path() {
  case $1 in
    tests/support/* | tests/CMakeLists.txt | cmake/* | tools/* | CMakeLists.txt) echo all ;;
    tests/*/*) local rest=${1#tests/}; echo "${rest%%/*}" ;;
    res/*) echo app controls lang listctrl ;;
    help/*) echo controls ;;
    core/* | textfile/* | scan/* | model/* | treemap/* | savedscan/* | lang/* | report/* | win/* | listctrl/* | controls/* | app/* | cli/* | com/* | shellext/*)
      echo "${1%%/*}" ;;
  esac
}

rooms=("$@")
if [ ${#rooms[@]} -eq 0 ]; then
  base=origin/main
  git rev-parse -q --verify "$base" >/dev/null || base=main
  declare -A picked=()
  while IFS= read -r path; do
    for room in $(rooms_of_path "$path"); do picked[$room]=1; done
  done < <(git diff --name-only "$base"; git ls-files --others --exclude-standard)
  if [ -z "${picked[all]:-}" ]; then rooms=("${!picked[@]}"); fi
fi
if [ ${#rooms[@]} -eq 0 ]; then
  echo "test-quick: every room"
  labels=.
else
  echo "test-quick: ${rooms[*]}"
  labels="^($(IFS='|'; echo "${rooms[*]}"))\$"
fi

tools/setup.sh
tools/build.sh native win64
status=0
ctest --test-dir "$root/native" --output-on-failure --no-tests=ignore -j "$(nproc)" \
  -L "$labels" -LE '^slow$' || status=1
(
  # A bed per processor, each test in one of them (as in tools/test-all.sh).
  beds=$(nproc)
  [ "$beds" -ge 2 ] || beds=2
  source tools/test-bed.sh
  tallyra_bed_start "$root/win64" "$beds"
  ctest --test-dir "$root/win64" --output-on-failure --no-tests=ignore -j "$beds" \
    --resource-spec-file "$TALLYRA_BEDS_FILE" -L "$labels" -LE '^slow$' || exit 1
) || status=1
exit $status
