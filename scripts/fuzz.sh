#!/usr/bin/env bash
# Runs every fuzz target with libFuzzer:
#
#     scripts/fuzz.sh [SECONDS]      (60 by default)
#
# Installs clang and its runtime through setup.sh when missing, builds the
# sanitizer build (build-fuzz/, see common.sh) and runs all targets at once,
# each for SECONDS on a copy of its seed corpus (tests/fuzz/corpus/<target>,
# never changed by a run), with libFuzzer's limits: 5 s per input, 1024 MB.
# Prints per target the runs, the coverage edges at the start and at the
# end, the corpus size and the result. An input that crashes, hangs or
# trips a sanitizer is kept under tests/fuzz/regressions/<target>/, where
# the fuzz tests of the normal suite replay it; the script then fails.
# KARDENO_FUZZ_JOBS limits how many targets run at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RUN_S="${1:-60}"
build_fuzz >/dev/null

TARGETS=()
for f in "$ROOT"/tests/fuzz/fuzz_*.cpp; do
  t="$(basename "$f" .cpp)"
  [ -x "$FUZZ_BUILD/tests/$t" ] && TARGETS+=("$t")
done
WORK="$(mktemp -d /tmp/kardeno-fuzz.XXXXXX)"
JOBS="${KARDENO_FUZZ_JOBS:-${#TARGETS[@]}}"
export QT_QPA_PLATFORM=offscreen

run_target() { # one target in $WORK/<target>
  local t="$1" dir="$WORK/$1"
  mkdir -p "$dir/corpus" "$dir/found"
  cp -r "$ROOT/tests/fuzz/corpus/$t/." "$dir/corpus/" 2>/dev/null || true
  set +e
  (cd "$dir" && "$FUZZ_BUILD/tests/$t" -max_total_time="$RUN_S" -timeout=5 -rss_limit_mb=1024 \
    -print_final_stats=1 -artifact_prefix="$dir/found/" "$dir/corpus" >"$dir/log" 2>&1)
  echo $? >"$dir/rc"
}

running=0
for t in "${TARGETS[@]}"; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait

failed=0
printf '%-18s %12s %10s %10s %8s  %s\n' target runs "edges@0" "edges@end" corpus result
for t in "${TARGETS[@]}"; do
  dir="$WORK/$t"
  start="$(grep -m1 -oE 'INITED cov: [0-9]+' "$dir/log" | grep -oE '[0-9]+$' || echo '?')"
  end="$(grep -oE '(#[0-9]+ +[A-Z]+ +)?cov: [0-9]+' "$dir/log" | tail -1 | grep -oE '[0-9]+$' || echo '?')"
  runs="$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$dir/log" | tail -1 | grep -oE '[0-9]+$' || echo '?')"
  corpus="$(find "$dir/corpus" -type f | wc -l)"
  result=ok
  if [ "$(cat "$dir/rc")" != 0 ] || [ -n "$(ls -A "$dir/found")" ]; then
    result="FAILED (log: $dir/log)"
    failed=1
    mkdir -p "$ROOT/tests/fuzz/regressions/$t"
    for a in "$dir"/found/*; do
      [ -f "$a" ] || continue
      cp "$a" "$ROOT/tests/fuzz/regressions/$t/"
      result="$result, kept tests/fuzz/regressions/$t/$(basename "$a")"
    done
  fi
  printf '%-18s %12s %10s %10s %8s  %s\n' "$t" "$runs" "$start" "$end" "$corpus" "$result"
done
[ "$failed" = 0 ] || { echo "fuzz: a target failed; see its log above" >&2; exit 1; }
rm -rf "$WORK"
