#!/usr/bin/env bash
# Builds the sanitizer build (build-fuzz/: clang, AddressSanitizer and UBSan
# in every library, see common.sh) and runs the whole test suite in it; a
# sanitizer report fails its test at once. The fuzz tests replay their seeds
# and kept inputs once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
build_fuzz
cd "$FUZZ_BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 600 "$@"
