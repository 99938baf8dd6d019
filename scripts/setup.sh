#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Safe to run again: packages already present are left alone.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-qpa-plugins libgl-dev libxcb1-dev
  libjpeg62-turbo-dev libusb-1.0-0-dev libcups2-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  fonts-liberation xvfb xauth x11-utils imagemagick locales xdotool procps
  # Trying the program as a user would: a window manager under Xvfb, and
  # printed PDF pages rendered to images.
  openbox poppler-utils
  # The sanitizer build and the fuzz targets: clang, its sanitizer and
  # libFuzzer runtime, its linker, and llvm-symbolizer for readable reports.
  clang libclang-rt-14-dev lld llvm-14
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# A mirror that fails for a moment should not fail the whole run: try again
# a few times, waiting a little longer each time.
retry() {
  local try
  for try in 1 2 3 4; do
    "$@" && return 0
    [ "$try" -lt 4 ] || break
    echo "setup: '$*' failed, trying again in $((try * 15)) s" >&2
    sleep $((try * 15))
  done
  return 1
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  retry $SUDO apt-get update -qq
  retry $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale for the number tests.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not build de_DE.UTF-8" >&2
fi
