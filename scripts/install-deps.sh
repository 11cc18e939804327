#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian 12 packages that are missing, and only those (apt-get
# needs root; sudo is used when it is there and we are not root).
#   bash scripts/install-deps.sh         what building and running need
#   bash scripts/install-deps.sh --test  that, and what the tests need
set -euo pipefail

# Building and running the program (on X11, and natively on Wayland: Qt's
# Wayland platform, and the protocol files and scanner for mouse look there).
build_run=(
  build-essential cmake
  qt6-base-dev libqt6opengl6-dev qt6-qpa-plugins
  libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libxcb1-dev libxcb-xinput-dev libxcb-randr0-dev pkg-config librsvg2-bin fonts-dejavu-core
  qt6-base-private-dev qt6-wayland libwayland-dev libwayland-bin wayland-protocols
)

# The tests: GoogleTest, a virtual X server with window managers (openbox
# with a panel, IceWM), a nested X server (a pointer that follows the hand by
# position), X.Org with the dummy video driver for several monitors, keyboard
# layouts, sway and KWin (natively and with XWayland) with grim for sway's
# screen and the tests' own Wayland input client (built from the protocol
# files), the package checks (lintian, AppStream, launcher entry, manual
# page), and the style checks (clang-format and clang-tidy 14, the version
# the checked-in format is written for, and cppcheck).
test_only=(
  googletest libgtest-dev
  xvfb xserver-xephyr xdotool x11-utils openbox tint2 icewm wmctrl xinput
  sway grim kwin-wayland dbus xwayland plasma-wayland-protocols libxkbcommon-dev
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils x11-xkb-utils
  desktop-file-utils man-db groff-base dpkg-dev lintian appstream
  clang-format-14 clang-tidy-14 cppcheck
)

packages=("${build_run[@]}")
[ "${1:-}" = "--test" ] && packages+=("${test_only[@]}")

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
