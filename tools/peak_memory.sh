#!/usr/bin/env bash
# Peak resident memory of the real program with a dealt board: runs
# build/<type>/run/tilvaran (fixed time steps) over a temporary run folder,
# twice per setting: a first start (a new player, the game's own full-screen
# mode of 16 bits, RGB565) and a second start of that player in a window on
# the 32-bit desktop (the registry's full-screen flag cleared), each dealing
# a Classic board and idling on it. Prints the maximum resident set size of
# each run (GNU time's %M, the program alone) for three settings:
#   x11, sound      the way a player runs it: a private X server (xvfb-run,
#                   1024 x 768 x 24) and sound on SDL's disk driver (every
#                   sound loaded and mixed, written to /dev/null)
#   headless, sound SDL's dummy video driver, sound on the disk driver
#   headless, mute  SDL's dummy video and audio drivers (no sound is loaded)
# The x11 setting is skipped with a note when xvfb-run is missing.
# With --switches N the second start then presses F11 N times on its board,
# 30 frames apart (window, full screen, window, ...; the full-screen hint
# turned off in the registry store, as a player who has seen it once).
# Usage: tools/peak_memory.sh [--switches N]
#          [first-run script, default tools/peak_memory.script]
#          [build folder, default build/release]
#          [second-run script, default tools/peak_memory_returning.script]
set -euo pipefail
cd "$(dirname "$0")/.."
switches=0
if [ "${1:-}" = --switches ]; then switches=$2; shift 2; fi
script=$(realpath "${1:-tools/peak_memory.script}")
build=${2:-build/release}
again=$(realpath "${3:-tools/peak_memory_returning.script}")

source tools/measure.sh
tilvaran_measure_setup memory "$build"
if [ "$switches" -gt 0 ]; then
  {
    grep -v ' quit$' "$again"
    for ((i = 0; i < switches; ++i)); do echo "@$((1000 + 30 * i)) key F11"; done
    echo "@$((1200 + 30 * switches)) quit"
  } >"$work/switches.script"
  again=$work/switches.script
fi

# run SETTING MODE SCRIPT
run() {
  local setting=$1 mode=$2 moves=$3
  local env=(-u SDL_VIDEODRIVER TILVARAN_FIXED_STEP=1 TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$work/config"
             XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" TILVARAN_SCRIPT="$moves"
             SDL_DISKAUDIOFILE=/dev/null)
  local launch=()
  case "$setting" in
    "x11, sound") env+=(SDL_AUDIODRIVER=disk)
                  launch=(xvfb-run -a -s "-screen 0 1024x768x24") ;;
    "headless, sound") env+=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk) ;;
    *) env+=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy) ;;
  esac
  rm -f "$work/peak"
  env "${env[@]}" timeout -s KILL 300 "${launch[@]}" \
    /usr/bin/time -f "%M" -o "$work/peak" "$build/run/tilvaran" >"$work/out" 2>&1 || true
  [ -s "$work/peak" ] || { cat "$work/out" >&2; echo "$setting, $mode: the run failed" >&2; return 1; }
  local kb
  kb=$(tail -n 1 "$work/peak")
  printf '%-16s %-20s peak resident %5.1f MiB (%d kB)\n' "$setting," "$mode:" \
    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$kb"
}

for setting in "x11, sound" "headless, sound" "headless, mute"; do
  if [ "$setting" = "x11, sound" ] && ! command -v xvfb-run >/dev/null; then
    echo "x11, sound: skipped (xvfb-run is missing: apt-get install xvfb)"
    continue
  fi
  rm -rf "$work/config" "$work/data"
  mkdir -p "$work/config" "$work/data"
  run "$setting" "rgb565 full screen" "$script"
  registry="$work/config/tilvaran/registry"
  [ -f "$registry" ] || { echo "the first run wrote no registry store" >&2; exit 1; }
  sed -i -e 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' \
    -e 's/^V 4 fullscreenwarning %01%00%00%00$/V 4 fullscreenwarning %00%00%00%00/' "$registry"
  run "$setting" "32-bit window$([ "$switches" -gt 0 ] && echo ", $switches F11")" "$again"
done
