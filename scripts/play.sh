#!/usr/bin/env bash
# Plays the game: installs what is missing, builds, generates the placeholder assets and
# opens the window. Without a display it says so and plays a short headless demo,
# writing screenshots.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash scripts/install-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -- tumblewick $( [ -f tools/assetgen/CMakeLists.txt ] && echo assets )
exe="$here/build/host/tumblewick"
assets="$here/build/assets"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" --assets "$assets" "$@"
fi

out="$here/out/demo"
mkdir -p "$out"
rm -f "$out"/*.png "$out"/dump.jsonl
echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): playing a short headless demo instead."
sed "s#@OUT@#$out#g" "$here/scripts/demo.script" | "$exe" --headless --assets "$assets" --settings "$out/settings.xml" --script - "$@" >"$out/dump.jsonl"
echo "Screenshots written to $out:"
ls -1 "$out"/*.png 2>/dev/null | sed 's/^/  /'
echo "Dumps of the run: $out/dump.jsonl"
