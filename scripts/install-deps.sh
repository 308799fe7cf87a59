#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generator and the tests need;
# `install-deps.sh fuzz` adds clang and its fuzzer runtime (scripts/fuzz.sh).
# Idempotent: asks apt only for what is missing, and runs `apt-get update` at most once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev libpng-dev zlib1g-dev libpugixml-dev libjansson-dev libexpat1-dev
  libcurl4-openssl-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libsdl2-dev libsdl2-mixer-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libcairo2-dev fonts-dejavu-core
  espeak-ng libespeak-ng-dev ffmpeg
  xvfb xauth
  default-jdk-headless
)
if [ "${1:-}" = fuzz ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
