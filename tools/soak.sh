#!/usr/bin/env bash
# Soak run of the games: the bot plays Classic and Arcade games on every
# layout, headless, with random hints, shuffles, undos, restarts, pauses and
# saves in every state (builds and level-cleared messages too) followed by a
# continue, checking every save against the running game, and kills the game
# at random moments, checking that the last save is still on disk. Prints
# the games played, the saves made, the kills and the faults found; exits
# non-zero when there was a fault.
#
#   tools/soak.sh [--build DIR] [--seconds N | --games N] [--seed N]
#
# DIR is a configured build tree (default build/release; ./check runs it in
# build/sanitize); the soak program and the layout compiler are built there
# first. Without --seconds or --games it runs for 60 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --seconds|--games|--seed) args+=("$1" "$2"); shift 2 ;;
    *) echo "usage: tools/soak.sh [--build DIR] [--seconds N | --games N] [--seed N]" >&2; exit 2 ;;
  esac
done

cmake --build "$build" --target tilvaran_soak >/dev/null
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TILVARAN_SOURCE_DIR="$PWD" \
  "$build/tests/tilvaran_soak" "${args[@]}"
