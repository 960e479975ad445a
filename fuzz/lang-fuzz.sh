#!/usr/bin/env bash
# The language-file fuzzer alone; fuzz/run-all.sh runs it with the others.
# Usage: fuzz/lang-fuzz.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec "$SRC/fuzz/run-all.sh" "${2:-60}" "${1:-$SRC/build-fuzz}" lang
