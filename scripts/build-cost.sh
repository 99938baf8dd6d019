#!/usr/bin/env bash
# Prints what a build cost, from its .ninja_log: the steps and the core-seconds
# (each step's end minus start, summed), in all and by kind of step.
#
#     scripts/build-cost.sh [build dir]      (build/ by default)
#
# A step with several outputs is logged once per output and counted once. The
# log holds the last run of each step, so run it after a build from scratch
# for the cost of a fresh build.
set -euo pipefail
DIR="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build}"
LOG="$DIR/.ninja_log"
[ -f "$LOG" ] || { echo "build-cost: no $LOG" >&2; exit 1; }
awk -F'\t' -v dir="$DIR" '
  /^#/ { next }
  {
    key = $1 "/" $2 "/" $5
    if (key in seen) next
    seen[key] = 1
    ms = $2 - $1
    out = $4
    if (out ~ /^tests\/|\/tests\//) kind = (out ~ /\.o$|\.gch$|\.pch$/) ? "test compile" : "test link/other"
    else if (out ~ /^bench\//) kind = "benchmarks"
    else kind = (out ~ /\.o$|\.gch$|\.pch$/) ? "program compile" : "program link/other"
    sum[kind] += ms; n[kind]++; total += ms; steps++
  }
  END {
    printf "build cost of %s: %d steps, %.0f core-seconds\n", dir, steps, total / 1000
    for (k in sum) printf "  %-20s %5d steps %8.0f s\n", k, n[k], sum[k] / 1000
  }' "$LOG"
