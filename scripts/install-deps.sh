#!/usr/bin/env bash
# Installs every Debian package that the build, the program and the tests need.
# Safe to run again: it only calls apt when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-multimedia-dev qt6-webengine-dev libqt6opengl6-dev
  qcoro-qt6-dev
  libssl-dev openssl libzip-dev zip unzip nlohmann-json3-dev libcpp-httplib-dev
  ffmpeg
  googletest libgtest-dev libgmock-dev
  xvfb xauth dbus dbus-x11 libx11-dev fonts-dejavu-core fonts-noto-cjk
  at-spi2-core python3 python3-pyatspi
  curl clang-format ccache
  pulseaudio
  g++-mingw-w64-x86-64
)
# Node.js comes from Debian only where the machine has none yet (a newer one may already be there).
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
