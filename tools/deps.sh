#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Sourced by ./play and ./check; runs apt as root or through sudo.
set -euo pipefail

TILVARAN_PACKAGES=(
  cmake g++ pkg-config make ninja-build
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev liblua5.4-dev libace-dev libminizip-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev
  fonts-dejavu-core fonts-arphic-ukai libvorbis-dev xfonts-base clang libclang-rt-14-dev
  nginx-light locales
)

tilvaran_install_deps() {
  local missing=()
  local pkg
  for pkg in "${TILVARAN_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# tilvaran_build DIR BUILD_TYPE [cmake options...]
tilvaran_build() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}
