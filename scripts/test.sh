#!/usr/bin/env bash
# Builds the program and its tests and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 300 "$@"
