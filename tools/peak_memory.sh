#!/usr/bin/env bash
# Peak resident memory of the real program with a dealt board: runs
# build/<type>/run/tilvaran headless (SDL's dummy drivers, fixed time steps)
# over a temporary run folder, twice: a first start (a new player, the game's
# own full-screen mode of 16 bits, RGB565) and a second start of that player
# in a window on the 32-bit desktop (the registry's full-screen flag
# cleared), each dealing a Classic board and idling on it. Prints the maximum
# resident set size of each run (GNU time's %M).
# Usage: tools/peak_memory.sh [first-run script, default tools/peak_memory.script]
#          [build folder, default build/release]
#          [second-run script, default tools/peak_memory_returning.script]
set -euo pipefail
cd "$(dirname "$0")/.."
script=$(realpath "${1:-tools/peak_memory.script}")
build=${2:-build/release}
again=$(realpath "${3:-tools/peak_memory_returning.script}")
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tilvaran tilvaran_content -j 8 >/dev/null

work=$(mktemp -d /tmp/tilvaran_memory_XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
for entry in "$build"/run/*; do
  name=$(basename "$entry")
  case "$name" in tilvaran | tilvaran.cfg* | savegames | game.log | ads) continue ;; esac
  ln -s "$(realpath "$entry")" "$work/run/$name"
done

run() {
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TILVARAN_FIXED_STEP=1 \
    TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" \
    TILVARAN_SCRIPT="$2" \
    timeout -s KILL 180 /usr/bin/time -f "%M" -o "$work/peak_$1" "$build/run/tilvaran"
  echo "$1: peak resident $(( $(cat "$work/peak_$1") / 1024 )) MB ($(cat "$work/peak_$1") kB)"
}

run rgb565 "$script"
registry="$work/config/tilvaran/registry"
[ -f "$registry" ] || { echo "the first run wrote no registry store" >&2; exit 1; }
sed -i 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' "$registry"
run 32bit "$again"
