#!/usr/bin/env bash
# Runs a command on an X server of its own, then ends the server:
#
#     tests/run_x11.sh WIDTHxHEIGHTxDEPTH command [args...]
#
# The server picks a free display number itself and tells it through
# -displayfd, so any number of these may start at once (xvfb-run -a tries
# numbers from a fixed start, and two runs started together could pick the
# same one). The command's exit status is the script's.
set -u
screen="$1"
shift

dir="$(mktemp -d /tmp/kardeno-x11.XXXXXX)"
# -noreset: a server that resets when its last client leaves drops a client
# whose connection arrives during the reset.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
cleanup() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The server writes its number and a newline once it accepts clients. No
# time limit: a loaded machine may take long, and a server that fails ends.
until grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; do
  if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "run_x11: the X server did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done

DISPLAY=":$(head -n1 "$dir/display")" "$@"
