#!/usr/bin/env bash
# Generates the placeholder pack twice into fresh folders and compares every byte.
# Usage: scripts/check-assets-deterministic.sh [path/to/assetgen]
set -euo pipefail
gen="${1:-build/tools/assetgen/assetgen}"
if [ ! -x "$gen" ]; then
  echo "assetgen not found at $gen (build the assetgen target, or pass its path)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$gen" --out "$work/a" --contact-sheet "$work/a.png" --jobs 2 >/dev/null
"$gen" --out "$work/b" --contact-sheet "$work/b.png" --jobs 3 >/dev/null
if diff -r "$work/a" "$work/b" >/dev/null && cmp -s "$work/a.png" "$work/b.png"; then
  echo "asset pack is deterministic ($(ls "$work/a" | wc -l) files)"
else
  echo "asset pack differs between runs:" >&2
  diff -rq "$work/a" "$work/b" >&2 || true
  exit 1
fi
