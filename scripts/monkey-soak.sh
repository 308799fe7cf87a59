#!/usr/bin/env bash
# The long monkey: 100,000 random events (by default) over whatever screens the game
# has, in the sanitizer build when there is one (TREE=build for the faster plain one).
# A failure prints its seed and a shrunk script; everything is kept in OUT.
#
# Usage: scripts/monkey-soak.sh [EVENTS] [SEED]    (env: TREE, OUT, RUNS)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
events="${1:-100000}"
seed="${2:-$(date +%s)}"
tree="${TREE:-build-asan}"
out="${OUT:-$here/$tree/monkey-soak}"
runs="${RUNS:-1}"
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- assets tumblewick-monkey
if [ "$tree" = build-asan ]; then
  bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BENCH=OFF \
    -DTW_PREBUILT_ASSETS="$here/build/assets" -- tumblewick-monkey
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
elif [ "$tree" != build ]; then
  bash scripts/build.sh "$tree" -- tumblewick-monkey
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
echo "== monkey: $runs run(s) of $events events from seed $seed in $tree (output in $out)"
time "$tree/host/tumblewick-monkey" --assets "$here/build/assets" --seed "$seed" --runs "$runs" \
  --events "$events" --out "$out"
