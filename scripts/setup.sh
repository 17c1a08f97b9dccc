#!/usr/bin/env bash
# Installs the Debian packages the build, the content generator and the tests need, only when missing.
set -euo pipefail
PKGS=(build-essential cmake pkg-config
      libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-gfx-dev
      libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev
      fonts-noto-color-emoji fonts-dejavu-core fonts-cabin fonts-lobstertwo fonts-quicksand unicode-data
      sox libfluidsynth-dev fluid-soundfont-gm desktop-file-utils
      xvfb libgl1-mesa-dri libglx-mesa0)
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
