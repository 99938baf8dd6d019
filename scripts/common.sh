# Shared by run.sh and test.sh: set up when something is missing, then build.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${KARDENO_BUILD_DIR:-$ROOT/build}"
# Paths inside the tree hash relative, so checkouts in other places share the compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The libraries and the tests compile against precompiled headers, which the
# cache takes only with these allowances (the header made a moment before).
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

need_setup() {
  for tool in cmake ninja xvfb-run; do command -v "$tool" >/dev/null || return 0; done
  [ -d /usr/lib/x86_64-linux-gnu/cmake/Qt6Widgets ] || [ -n "$(find /usr/lib -maxdepth 3 -type d -name Qt6Widgets 2>/dev/null | head -1)" ] || return 0
  [ -f /usr/include/jpeglib.h ] || [ -n "$(find /usr/include -name jpeglib.h 2>/dev/null | head -1)" ] || return 0
  pkg-config --exists libusb-1.0 2>/dev/null || return 0
  pkg-config --exists fftw3 2>/dev/null || return 0
  [ -d /usr/src/googletest ] || return 0
  return 1
}

# Jobs at once: KARDENO_JOBS (all cores by default); KARDENO_LOAD holds new
# jobs back while the system's load is above it (several builds on one machine).
JOBS="${KARDENO_JOBS:-$(nproc)}"
build_args() {
  if [ -n "${KARDENO_LOAD:-}" ]; then echo "-j $JOBS -- -l $KARDENO_LOAD"; else echo "-j $JOBS"; fi
}

# build [target...]: everything, or only the targets named.
build() {
  if need_setup; then bash "$ROOT/scripts/setup.sh"; fi
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja ${KARDENO_CMAKE_ARGS:-}
  fi
  local targets=()
  if [ "$#" -gt 0 ]; then targets=(--target "$@"); fi
  # shellcheck disable=SC2046
  cmake --build "$BUILD" "${targets[@]}" $(build_args)
}

# The sanitizer build: clang, every library with AddressSanitizer, UBSan and
# libFuzzer's coverage, the fuzz targets linked with libFuzzer. The test
# suite and the fuzz runs share it.
FUZZ_BUILD="${KARDENO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

have_libfuzzer() {
  command -v clang++ >/dev/null || return 1
  [ -n "$(find /usr/lib/llvm-* -name 'libclang_rt.fuzzer-x86_64.a' 2>/dev/null | head -1)" ]
}

build_fuzz() {
  if need_setup || ! have_libfuzzer; then bash "$ROOT/scripts/setup.sh"; fi
  if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
    # Light debug information and -O1 keep the build and the reports quick
    # (lld links, as in every build where it is installed).
    CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja \
      -DKARDENO_LIBFUZZER=ON -DKARDENO_BUILD_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG"
  fi
  # shellcheck disable=SC2046
  cmake --build "$FUZZ_BUILD" $(build_args)
}

# A sanitizer report stops the program at once.
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/tests/fuzz/lsan.supp}"
