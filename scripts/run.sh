#!/usr/bin/env bash
# Builds what the program needs at run time (the program, its language
# modules, tone files and help page; no tests or benchmarks) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if [ "$(id -u)" -eq 0 ] && [ -z "${KARDENO_ALLOW_ROOT:-}" ]; then
  echo "run.sh: do not run the program as root (set KARDENO_ALLOW_ROOT=1 to override)" >&2
  exit 1
fi
build kardeno_runtime
exec "$BUILD/bin/kardeno" "$@"
