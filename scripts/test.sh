#!/usr/bin/env bash
# Runs every test: the suite in an optimised build, then the same suite built with
# AddressSanitizer + UndefinedBehaviorSanitizer (float-cast-overflow and LeakSanitizer
# on), then the tests of the threaded parts built with ThreadSanitizer. Each suite
# includes the fuzz corpora replayed and a short monkey; scripts/fuzz.sh and
# scripts/monkey-soak.sh run the long ones.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
jobs="${TW_JOBS:-$(nproc)}"

echo "== build (RelWithDebInfo)"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== build (address + undefined behaviour sanitizers)"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BENCH=OFF \
  -DTW_PREBUILT_ASSETS="$here/build/assets"
echo "== tests under sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build-asan && ctest --output-on-failure -j "$jobs")

echo "== build (thread sanitizer: the threaded parts only)"
bash scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_TSAN=ON -DTW_BENCH=OFF \
  -DTW_PREBUILT_ASSETS="$here/build/assets" -- tw_thread_tests tumblewick-monkey
echo "== threaded parts under the thread sanitizer"
(cd build-tsan && ctest --output-on-failure -j "$jobs")
