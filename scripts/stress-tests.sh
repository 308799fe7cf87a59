#!/usr/bin/env bash
# Runs one built tree's suite RUNS times in a row under full load: ctest with every core,
# and beside it one busy process per core, so that tests race for the processors as they
# do on a loaded machine. Every run is played to the end; the logs of the runs that
# failed are kept. Usage: scripts/stress-tests.sh [TREE] [RUNS]  (default: build-tsan 30)
# The tree is one scripts/test.sh builds (build, build-asan, build-tsan).
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
tree="${1:-build-tsan}"
runs="${2:-30}"
case "$tree" in /*) ;; *) tree="$here/$tree" ;; esac
if [ ! -f "$tree/CTestTestfile.cmake" ]; then
  echo "stress-tests: $tree is no built test tree (scripts/test.sh builds build, build-asan and build-tsan)" >&2
  exit 2
fi
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
  echo "stress-tests: RUNS is a whole number of runs, not '$runs'" >&2
  exit 2
fi
cores="$(nproc)"
logs="$tree/test-output/stress"
mkdir -p "$logs"
rm -f "$logs"/run-*.log

# The same sanitizer options scripts/test.sh gives the sanitizer tree (the other trees
# ignore them); the thread sanitizer's come from the tests themselves.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

hogs=()
stop_hogs() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null; done
  hogs=()
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM
# Each busy process also looks for this script now and then, and ends with it however
# it ended.
for _ in $(seq "$cores"); do
  bash -c 'while kill -0 "$1" 2>/dev/null; do for ((i = 0; i < 100000; i++)); do :; done; done' hog $$ &
  hogs+=("$!")
done

passed=0
failed_runs=()
start=$SECONDS
for i in $(seq "$runs"); do
  log="$logs/run-$i.log"
  t0=$SECONDS
  if (cd "$tree" && ctest --output-on-failure -j "$cores") >"$log" 2>&1; then
    passed=$((passed + 1))
    rm -f "$log"
    echo "run $i/$runs: passed ($((SECONDS - t0)) s)"
  else
    failed_runs+=("$i")
    echo "run $i/$runs: FAILED ($((SECONDS - t0)) s), log kept in $log"
    grep -E '^[[:space:]]*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Child aborted|Exception|Not Run)' "$log" | sed 's/^/    /'
  fi
done
echo "stress: $(basename "$tree"): $passed of $runs runs passed under $cores busy processes and ctest -j $cores ($((SECONDS - start)) s)"
[ ${#failed_runs[@]} -eq 0 ]
