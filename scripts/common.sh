# Shared by run.sh and test.sh: set up when something is missing, then build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KARDENO_BUILD_DIR:-$ROOT/build}"
# Paths inside the tree hash relative, so checkouts in other places share the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

need_setup() {
  for tool in cmake ninja xvfb-run; do command -v "$tool" >/dev/null || return 0; done
  [ -d /usr/lib/x86_64-linux-gnu/cmake/Qt6Widgets ] || [ -n "$(find /usr/lib -maxdepth 3 -type d -name Qt6Widgets 2>/dev/null | head -1)" ] || return 0
  [ -f /usr/include/jpeglib.h ] || [ -n "$(find /usr/include -name jpeglib.h 2>/dev/null | head -1)" ] || return 0
  pkg-config --exists libusb-1.0 2>/dev/null || return 0
  pkg-config --exists fftw3 2>/dev/null || return 0
  [ -d /usr/src/googletest ] || return 0
  return 1
}

build() {
  if need_setup; then bash "$ROOT/scripts/setup.sh"; fi
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja ${KARDENO_CMAKE_ARGS:-}
  fi
  cmake --build "$BUILD" -j "$(nproc)"
}
