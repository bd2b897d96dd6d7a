#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Sourced by ./play (the game alone) and ./check (everything, tests too);
# runs apt as root or through sudo.
set -euo pipefail

# Building and running the game and its content.
TILVARAN_GAME_PACKAGES=(
  cmake g++ pkg-config ninja-build
  libsdl2-dev libsdl2-mixer-dev liblua5.4-dev libace-dev libminizip-dev
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev libvorbis-dev
  fonts-dejavu-core fonts-arphic-ukai
)
# The tests, the benchmarks, the fuzzers, the network tests' server, the
# private X server (with its window tools and a small window manager) of the
# tests on a real display and Info-ZIP's zip for the archives the program
# tests write.
TILVARAN_CHECK_PACKAGES=(
  make libgtest-dev libgmock-dev libbenchmark-dev
  xfonts-base clang libclang-rt-14-dev nginx-light locales
  xvfb xdotool x11-utils twm zip
)

# tilvaran_install_deps [game]: with "game" only the game's packages.
tilvaran_install_deps() {
  local wanted=("${TILVARAN_GAME_PACKAGES[@]}")
  [ "${1:-}" = game ] || wanted+=("${TILVARAN_CHECK_PACKAGES[@]}")
  local missing=()
  local pkg
  for pkg in "${wanted[@]}"; do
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

# tilvaran_build DIR BUILD_TYPE [cmake options...] [-- targets...]
tilvaran_build() {
  local dir=$1 type=$2
  shift 2
  local options=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && { shift; targets=("$@"); }
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
  else
    cmake --build "$dir" --parallel "$(nproc)"
  fi
}
