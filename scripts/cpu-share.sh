#!/usr/bin/env bash
# Measures the program's share of one core on the simulated instrument under
# Xvfb, from the process's CPU time (utime + stime in /proc/<pid>/stat, what
# `ps -o time` shows), and how long it takes to end after SIGTERM:
#
#     scripts/cpu-share.sh [seconds] [user]
#
# Two runs, each from a private copy of the program directory with the
# program's defaults (no hardware, so the simulated instrument): the launcher
# alone, then with the oscilloscope window opened at start-up. Each measures
# over the given seconds (20 by default) after a few seconds of settling,
# then sends SIGTERM and waits for the process to end. Run as root, the
# program runs as user (default kuser, created when missing); the program is
# never started as root.
set -euo pipefail

MEASURE_S="${1:-20}"
RUN_AS="${2:-kuser}"
SETTLE_S=4

if [ "${KARDENO_CPU_SHARE_CHILD:-}" != 1 ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
  build >/dev/null
  WORK="$(mktemp -d /tmp/kardeno-cpu.XXXXXX)"
  mkdir "$WORK/bin"
  cp -r "$BUILD/bin/." "$WORK/bin/"
  cp "$0" "$WORK/cpu-share.sh"
  if [ "$(id -u)" -eq 0 ]; then
    id "$RUN_AS" >/dev/null 2>&1 || useradd -m -s /bin/bash "$RUN_AS"
    chown -R "$RUN_AS" "$WORK"
    exec runuser -u "$RUN_AS" -- env KARDENO_CPU_SHARE_CHILD=1 WORK="$WORK" \
      bash "$WORK/cpu-share.sh" "$MEASURE_S"
  fi
  exec env KARDENO_CPU_SHARE_CHILD=1 WORK="$WORK" bash "$WORK/cpu-share.sh" "$MEASURE_S"
fi

# ------------------------------------------------------------ as the plain user
[ "$(id -u)" -ne 0 ] || { echo "cpu-share: not as root" >&2; exit 1; }
TICKS="$(getconf CLK_TCK)"

cpu_ticks() { # utime + stime of a process
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# One run: $1 names it, $2 is the program ini file's text.
run() {
  local name="$1" ini="$2" dir="$WORK/$1"
  cp -r "$WORK/bin" "$dir"
  printf '%s' "$ini" >"$dir/Velmor.ini"
  "$dir/kardeno" >"$dir/out.log" 2>&1 &
  local pid=$!
  sleep "$SETTLE_S"
  kill -0 "$pid" 2>/dev/null || { echo "$name: the program ended early"; cat "$dir/out.log"; return 1; }
  local t0 t1
  t0="$(cpu_ticks "$pid")"
  sleep "$MEASURE_S"
  t1="$(cpu_ticks "$pid")"
  awk -v n="$name" -v d="$((t1 - t0))" -v hz="$TICKS" -v s="$MEASURE_S" \
    'BEGIN { printf "%s: %.1f %% of one core over %d s\n", n, 100 * d / hz / s, s }'
  if [ -n "${SCREENSHOT:-}" ]; then import -window root "$SCREENSHOT-$name.png" || true; fi
  local start end
  start="$(date +%s%N)"
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  end="$(date +%s%N)"
  echo "$name: ended $(((end - start) / 1000000)) ms after SIGTERM"
}

measure_all() {
  run launcher $'[Hardware]\nSimulator=Auto\n'
  run oscilloscope $'[Hardware]\nSimulator=Auto\n[ScopeWindow]\nStartup=On\n'
}

if [ -n "${DISPLAY:-}" ] && [ "${KARDENO_CPU_SHARE_XVFB:-}" = 1 ]; then
  measure_all
else
  export KARDENO_CPU_SHARE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$MEASURE_S"
fi
