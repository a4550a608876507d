#!/usr/bin/env bash
# Builds everything and runs every check: the layering of the rooms and
# their lack of mutable static state, the unit and end-to-end tests in a
# release build, vorn alone built with nothing but the compiler, the
# Python module's tests (with its tutorial and the README's examples), the
# tests in an address+undefined sanitizer build, the tests of decisions on
# several threads under ThreadSanitizer, the robustness cases against
# hostile input, a memcheck run of the built-in formulas, a bounded run of
# the fuzz targets (two for a time, two for a count of runs; when clang is
# installed), and the page
# built to WebAssembly and tested in headless Chromium (when emscripten,
# chromium and npm are installed; always under CI).
#
#   scripts/test.sh
#
# Environment: FUZZ_SECONDS (the time of, or the time limit on, each fuzz
# target, default 60; 0 skips fuzzing),
# JOBS (parallel build jobs, default the number of processors).
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}

step() { printf '\n== %s\n' "$*"; }

step "includes point down the rooms"
scripts/check_layers.sh

step "no mutable static state in the rooms of the decision"
scripts/check_no_mutable_statics.sh

step "release build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DVORN_BENCH=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

step "vorn alone, built with nothing but a C++20 compiler"
# Every package beyond the compiler hidden from the configure, as on a bare
# machine: the parts that need them are switched off, and vorn still builds.
cmake -S . -B build/bare -DCMAKE_BUILD_TYPE=Release -DVORN_FAST=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >/dev/null
cmake --build build/bare -j "$jobs" --target vorn
echo 3 | build/bare/driver/vorn >/dev/null

step "the Python module: pytest, the tutorial, a Dask batch"
# Debian's Python, whose python3-* packages the tests use.
PYTHONPATH="$repo/build/release/python" VORN_BUILD="$repo/build/release" \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests

step "sanitizer build (address, undefined) and tests"
# A sanitized Python module would need the sanitizers preloaded into Python.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON \
  -DVORN_PYTHON=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

step "ThreadSanitizer build and the tests that decide on several threads"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=thread \
  -DVORN_PYTHON=OFF
cmake --build build/tsan -j "$jobs" --target vorn_thread_tests
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs"

step "robustness against deep, long and odd input"
tests/robustness/run.sh build/release/driver/vorn

step "memcheck of the built-in formulas"
# Memcheck replaces the allocator of a dynamically linked program only: it
# checks the same sources built without the static link.
cmake -S . -B build/memcheck -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_STATIC=OFF -DVORN_TESTS=OFF -DVORN_PYTHON=OFF
cmake --build build/memcheck -j "$jobs" --target vorn
tests/robustness/valgrind.sh build/memcheck/driver/vorn

if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null; then
  step "fuzzing: fuzz_parse_print and fuzz_decide for $fuzz_seconds s each," \
    "fuzz_model and fuzz_compare_engines a fixed count of runs (at most $fuzz_seconds s each)"
  fuzz/run_fuzz.sh "$fuzz_seconds"
else
  step "fuzzing skipped (FUZZ_SECONDS=0 or no clang++)"
fi

if command -v emcmake >/dev/null && command -v npm >/dev/null &&
  [ -x "${CHROMIUM:-/usr/bin/chromium}" ]; then
  step "the page: WebAssembly build and tests in headless Chromium"
  JOBS=$jobs scripts/web.sh --build
  (cd web && node --test tests/page.test.mjs)
elif [ "${CI:-}" = true ]; then
  echo "the page needs emscripten, npm and chromium" >&2
  exit 1
else
  step "the page skipped (no emscripten, npm or chromium)"
fi

step "all checks passed"
