#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need
# (the package tests: desktop-file-utils, man-db, dpkg-dev),
# but only when one of them is missing (apt-get needs root; sudo is used when
# it is there and we are not root).
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  googletest libgtest-dev
  libxcb1-dev libxcb-xinput-dev libxcb-randr0-dev pkg-config librsvg2-bin
  xvfb xdotool x11-utils fonts-dejavu-core openbox tint2
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-xkb-utils
  desktop-file-utils man-db dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
