#!/usr/bin/env bash
# Installs the Debian packages the build, the content generator and the tests need, only when missing.
# Usage: setup.sh [--test]
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-gfx-dev libvorbis-dev
      libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      fonts-noto-color-emoji fonts-dejavu-core fonts-cabin fonts-lobstertwo fonts-quicksand unicode-data
      sox libfluidsynth-dev fluid-soundfont-gm desktop-file-utils
      libgl1-mesa-dri libglx-mesa0)
# The test command also builds the fuzzers with clang, compares the renderers under a virtual
# X server and validates the installed metadata (`setup.sh --test`); playing needs none of it.
TEST_PKGS=(clang libclang-rt-dev xvfb appstream)
if [ "${1:-}" = "--test" ]; then PKGS+=("${TEST_PKGS[@]}"); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
