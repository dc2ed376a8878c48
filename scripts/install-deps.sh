#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests
# need. Idempotent; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential g++ clang libclang-rt-14-dev cmake ninja-build pkg-config
  libfreetype-dev libfontconfig-dev libsdl2-dev libpng-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-terminus-otb fonts-liberation2 fonts-urw-base35
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils x11-apps imagemagick
  libxdamage-dev
  libxtst-dev
  libxfixes-dev
  desktop-file-utils
  dpkg-dev
  x11-xserver-utils
  openbox
  clang-format
  lintian
  man-db
  ripgrep
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
