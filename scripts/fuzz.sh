#!/usr/bin/env bash
# Fuzzes each target for a given time with libFuzzer (clang), starting from its corpus:
# the committed one (fuzz/corpus/NAME) plus the matching files of the asset pack.
# New inputs that reach new code go to build-fuzz/corpus/NAME; crashes, leaks and
# sanitizer reports stop the target and leave the input in build-fuzz/findings/NAME
# (add it to fuzz/corpus/NAME once fixed, so the suite replays it for good).
#
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 60 s, every target)
# Targets: plist png settings bridge squeeze script.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(plist png settings bridge squeeze script)
jobs="${TW_JOBS:-$(nproc)}"
bash scripts/install-deps.sh fuzz

# The asset pack the seeds come from, from the plain build.
if [ ! -d build/assets ]; then bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- assets; fi
tree=build-fuzz
CC=clang CXX=clang++ bash scripts/build.sh "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON \
  -DTW_BENCH=OFF -DTW_PREBUILT_ASSETS="$here/build/assets" -- "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  corpus="$tree/corpus/$t"; findings="$tree/findings/$t"
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  case "$t" in
    plist) cp -n build/assets/*.plist "$corpus"/ ;;
    png) cp -n build/assets/*.png "$corpus"/ ;;
    script) cp -n tests/host/scripts/* tests/scenes/scripts/* "$corpus"/ ;;
  esac
  echo "== fuzz_$t for ${seconds} s"
  if ! ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
      SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
      "$tree/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>"$tree/fuzz_$t.log"; then
    echo "fuzz_$t found something: $(ls "$findings" | head -5) (log: $tree/fuzz_$t.log)"
    tail -40 "$tree/fuzz_$t.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$tree/fuzz_$t.log" | tail -2
  fi
done
exit $status
