#!/usr/bin/env bash
# Measures the program's share of one core and its resident memory on the
# simulated instrument under Xvfb, from the process's CPU time (utime + stime
# in /proc/<pid>/stat, what `ps -o time` shows) and VmRSS, and how long it
# takes to end after SIGTERM:
#
#     scripts/cpu-share.sh [seconds] [user]
#
# One run per situation, each from a private copy of the program directory
# with the program's defaults (no hardware, so the simulated instrument): the
# launcher alone; each instrument window open alone (oscilloscope, voltmeter,
# spectrum analyser, function generator, transient recorder idle); the
# recorder recording at 10 ms per sample; oscilloscope, voltmeter, spectrum
# analyser and generator together, the most windows that can be open at once
# (opening the recorder hides the other three instruments). Then the views
# users work in for hours, each from a start-up settings file of the
# program's defaults (scripts/cpu-share-defaults.set) with the few settings
# it changes: scope-heavy (the oscilloscope measuring
# Ch1 and Ch2 at 100 kHz with large cursors, so its values window shows),
# spectrum-heavy (the spectrum analyser on two channels, 16,384 lines at
# 50 MHz) and three (voltmeter, oscilloscope and generator open). Each
# measures over the given seconds (20 by default) from a few seconds after the
# launcher shows, then sends SIGTERM and waits for the process to end; a table
# of all runs closes the output, and the private copies are removed. Run as
# root, the program runs as user (default kuser, created when missing); the
# program is never started as root. RUNS="launcher scope-heavy" picks runs;
# KARDENO_BIN_DIR takes the program from another build's bin directory
# (nothing is built then);
# KARDENO_CPU_SHARE_CORES="3" starts the program pinned to those cores
# (taskset -c), so that runs of two builds can be compared on one core.
set -euo pipefail

MEASURE_S="${1:-20}"
RUN_AS="${2:-kuser}"
SETTLE_S=3

if [ "${KARDENO_CPU_SHARE_CHILD:-}" != 1 ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
  BIN="${KARDENO_BIN_DIR:-}"
  if [ -z "$BIN" ]; then
    build kardeno_runtime >/dev/null
    BIN="$BUILD/bin"
  fi
  WORK="$(mktemp -d /tmp/kardeno-cpu.XXXXXX)"
  mkdir "$WORK/bin"
  cp -r "$BIN/." "$WORK/bin/"
  cp "$0" "$WORK/cpu-share.sh"
  cp "$(dirname "$0")/cpu-share-defaults.set" "$WORK/"
  if [ "$(id -u)" -eq 0 ]; then
    id "$RUN_AS" >/dev/null 2>&1 || useradd -m -s /bin/bash "$RUN_AS"
    chown -R "$RUN_AS" "$WORK"
    exec runuser -u "$RUN_AS" -- env KARDENO_CPU_SHARE_CHILD=1 WORK="$WORK" RUNS="${RUNS:-}" \
      SCREENSHOT="${SCREENSHOT:-}" KARDENO_CPU_SHARE_CORES="${KARDENO_CPU_SHARE_CORES:-}" \
      bash "$WORK/cpu-share.sh" "$MEASURE_S"
  fi
  exec env KARDENO_CPU_SHARE_CHILD=1 WORK="$WORK" bash "$WORK/cpu-share.sh" "$MEASURE_S"
fi

# ------------------------------------------------------------ as the plain user
[ "$(id -u)" -ne 0 ] || { echo "cpu-share: not as root" >&2; exit 1; }
TICKS="$(getconf CLK_TCK)"
SUMMARY="$WORK/summary.txt"

cpu_ticks() { # utime + stime of a process
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

rss_mb() { # resident memory of a process in MB
  awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}

# The program's visible top-level window whose title holds $2, of process $1.
find_window() {
  local w
  for _ in $(seq 50); do
    w="$(xdotool search --all --pid "$1" --onlyvisible --name "$2" 2>/dev/null | head -1 || true)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# The launcher: the program's visible window shaped like a button bar.
find_launcher() {
  local w
  for _ in $(seq 600); do
    for w in $(xdotool search --all --pid "$1" --onlyvisible --name "" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
      if [ "${HEIGHT:-0}" -lt 120 ] && [ "${WIDTH:-0}" -gt 300 ]; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Actions after the settling, with the program's pid.
open_generator() { # the launcher's generator button, the fifth of its row
  local w
  w="$(find_launcher "$1")" || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove "$((X + 8 + 4 * 60 + 30))" "$((Y + 34))" click 1
  find_window "$1" "enerator" >/dev/null
}
start_recording() { # S in the recorder window starts a record
  local w
  w="$(find_window "$1" "ransient")" || return 1
  xdotool windowfocus --sync "$w" 2>/dev/null || true
  xdotool key --window "$w" s
  sleep 1
}

# The program's default settings file with the keys given as lines
# "Section|Key|Value" changed.
settings_with() {
  awk -v changes="$1" '
    BEGIN {
      n = split(changes, lines, "\n")
      for (i = 1; i <= n; i++) { split(lines[i], f, "|"); value[f[1] SUBSEP f[2]] = f[3] }
    }
    /^\[/ { section = substr($0, 2, length($0) - 2) }
    {
      key = $0; sub(/=.*/, "", key)
      if ((section SUBSEP key) in value) print key "=" value[section SUBSEP key]; else print
    }' "$WORK/cpu-share-defaults.set"
}

# One run: $1 names it, $2 is the program ini file's text, $3 an action.
run() {
  local name="$1" ini="$2" action="${3:-}" dir="$WORK/$1"
  if [ -n "${RUNS:-}" ] && [[ " $RUNS " != *" $name "* ]]; then return 0; fi
  cp -r "$WORK/bin" "$dir"
  printf '%s' "$ini" >"$dir/Velmor.ini"
  [ -n "${SETTINGS_FILE:-}" ] && printf '%s' "$SETTINGS_FILE" >"$dir/cpu-share.set"
  if [ -n "${KARDENO_CPU_SHARE_CORES:-}" ]; then
    taskset -c "$KARDENO_CPU_SHARE_CORES" "$dir/kardeno" >"$dir/out.log" 2>&1 &
  else
    "$dir/kardeno" >"$dir/out.log" 2>&1 &
  fi
  local pid=$!
  # Settling: the start-up ends when the launcher shows.
  find_launcher "$pid" >/dev/null || echo "$name: no launcher after 60 s"
  sleep "$SETTLE_S"
  kill -0 "$pid" 2>/dev/null || { echo "$name: the program ended early"; cat "$dir/out.log"; return 1; }
  if [ -n "$action" ]; then
    "$action" "$pid" || echo "$name: $action did not find its window"
    sleep 1
  fi
  local t0 t1 share rss
  t0="$(cpu_ticks "$pid")"
  sleep "$MEASURE_S"
  t1="$(cpu_ticks "$pid")"
  rss="$(rss_mb "$pid")"
  share="$(awk -v d="$((t1 - t0))" -v hz="$TICKS" -v s="$MEASURE_S" 'BEGIN { printf "%.1f", 100 * d / hz / s }')"
  echo "$name: $share % of one core over $MEASURE_S s, $rss MB resident"
  if [ -n "${SCREENSHOT:-}" ]; then import -window root "$SCREENSHOT-$name.png" || true; fi
  local start end
  start="$(date +%s%N)"
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.01; done
  end="$(date +%s%N)"
  echo "$name: ended $(((end - start) / 1000000)) ms after SIGTERM"
  printf '%-14s %6s %% %6s MB\n' "$name" "$share" "$rss" >>"$SUMMARY"
  rm -rf "$dir" # a copy of the program directory each: about 80 MB
}

measure_all() {
  local hw=$'[Hardware]\nSimulator=Auto\n'
  local scope=$'[ScopeWindow]\nStartup=On\n' volt=$'[VoltmeterWindow]\nStartup=On\n'
  local spectrum=$'[SpectrumAnalyserWindow]\nStartup=On\n'
  local recorder=$'[TransientRecorderWindow]\nStartup=On\n'
  run launcher "$hw"
  run oscilloscope "$hw$scope"
  run voltmeter "$hw$volt"
  run spectrum "$hw$spectrum"
  run generator "$hw" open_generator
  run recorder "$hw$recorder"
  # 10 ms per sample, a record longer than the measurement.
  local length=$(((SETTLE_S + 2 + MEASURE_S) * 100 + 1000))
  [ "$length" -le 65520 ] || length=65520
  # A settings file needs the sections of the program's own (a bare one is
  # refused with a box, and no record would run).
  SETTINGS_FILE="$(settings_with $'Transient Recorder|Sampling time|0.01\nHorizontal|RecordLength|'"$length")" \
    run recording "$hw$recorder"$'[Common]\nStartup settings file=cpu-share.set\n' start_recording
  # Every instrument window that can be open together: the recorder's button
  # hides the oscilloscope, voltmeter and spectrum analyser.
  run together "$hw$scope$volt$spectrum" open_generator
  # The heavy everyday views: a start-up settings file of the program's
  # defaults (cpu-share-defaults.set, as the oscilloscope's Save settings
  # writes them at start-up) with the few keys the view changes.
  local startup=$'[Common]\nStartup settings file=cpu-share.set\n'
  SETTINGS_FILE="$(settings_with $'Mode|MeasureMode|Ch12\nHorizontal|SampleFrequency|100000\nOscilloscope|CursorType|Large')" \
    run scope-heavy "$hw$scope$startup"
  # The spectrum analyser's window sets the view, the pre-trigger and the
  # time-out of its own, as its Save settings writes them.
  SETTINGS_FILE="$(settings_with $'Common|Active device|Spectrum analyzer\nMode|MeasureMode|Ch12
Horizontal|Gain|1\nHorizontal|Offset|0\nHorizontal|RecordLength|32768\nHorizontal|PostSamples|32768
Horizontal|PreTrigValue|0\nTrigger|TimeOut|0')" \
    run spectrum-heavy "$hw$spectrum$startup"
  run three "$hw$scope$volt" open_generator
  echo "--- $MEASURE_S s each; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  cat "$SUMMARY"
  rm -rf "$WORK"
}

if [ -n "${DISPLAY:-}" ] && [ "${KARDENO_CPU_SHARE_XVFB:-}" = 1 ]; then
  measure_all
else
  export KARDENO_CPU_SHARE_XVFB=1
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$MEASURE_S"
fi
