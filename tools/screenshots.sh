#!/usr/bin/env bash
# Regenerates the README screenshots (docs/screenshots/*.png): builds the
# program, runs it headless over a temporary run folder with the input of
# docs/screenshots/screenshots.script and copies its captures into place.
# Usage: tools/screenshots.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tilvaran -j 8 >/dev/null

work=$(mktemp -d /tmp/tilvaran_shots_XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/config" "$work/data" "$work/captures"
for entry in "$build"/run/*; do
  name=$(basename "$entry")
  case "$name" in tilvaran.cfg* | savegames | game.log | ads) continue ;; esac
  ln -s "$(realpath "$entry")" "$work/run/$name"
done

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TILVARAN_FIXED_STEP=1 \
  TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  TILVARAN_SCRIPT="$PWD/docs/screenshots/screenshots.script" TILVARAN_CAPTURE="$work/captures" \
  timeout -s KILL 120 "$build/run/tilvaran"

shopt -s nullglob
shots=("$work"/captures/*.png)
[ ${#shots[@]} -gt 0 ] || { echo "no captures were written" >&2; exit 1; }
cp "${shots[@]}" docs/screenshots/
for shot in "${shots[@]}"; do echo "docs/screenshots/$(basename "$shot")"; done
