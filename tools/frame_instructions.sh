#!/usr/bin/env bash
# Instructions per idle frame of the real program, counted by callgrind
# (deterministic, unlike CPU times on a shared machine): headless (SDL's
# dummy video and audio drivers), TILVARAN_FIXED_STEP=1, only inside
# Application::FrameTick. Each mode runs twice with the moves of
# tools/peak_memory.script (first start, RGB565 full screen) or
# tools/peak_memory_returning.script (the returning player, 32-bit window):
# once quitting at frame A and once at frame A + F, the board idle between;
# the difference over F is one idle frame. The functions that take most of
# the difference are listed under each figure.
# Usage: tools/frame_instructions.sh [F, default 200] [build folder, default build/release]
# With TILVARAN_CORE=N the runs are kept on that core (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-200}
build=${2:-build/release}

source tools/measure.sh
tilvaran_measure_setup frame_instructions "$build"

# The player files each run starts from: none (a first start) or those a
# first start left.
state=$work/state
mkdir -p "$state/config" "$state/data"

# run MOVES QUIT_FRAME OUT: one callgrind run from the files in $state,
# quitting at QUIT_FRAME; the files it leaves are in $work/config and
# $work/data.
run() {
  rm -rf "$work/config" "$work/data"
  cp -a "$state/config" "$work/config"
  cp -a "$state/data" "$work/data"
  { grep -v ' quit$' "$1"; echo "@$2 quit"; } >"$work/moves"
  env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TILVARAN_FIXED_STEP=1 TILVARAN_DATA="$work/run" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
    TILVARAN_SCRIPT="$work/moves" "${pin[@]}" valgrind --tool=callgrind --callgrind-out-file="$3" \
    --toggle-collect='Application::FrameTick()' "$build/run/tilvaran" >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; echo "the run to frame $2 failed" >&2; return 1; }
}

measure() {
  local label=$1 moves=$2 a=$3
  run "$moves" "$a" "$work/a.out"
  run "$moves" $((a + frames)) "$work/b.out"
  tilvaran_callgrind_difference "$label" "$work/a.out" "$work/b.out" "$a" "$frames"
}

measure "rgb565 full screen" tools/peak_memory.script 1300
# The returning player: the files a first start to its end leaves, in a
# window.
run tools/peak_memory.script 1300 "$work/first.out"
rm -rf "$state"
mkdir -p "$state"
cp -a "$work/config" "$state/config"
cp -a "$work/data" "$state/data"
sed -i -e 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' \
  -e 's/^V 4 fullscreenwarning %01%00%00%00$/V 4 fullscreenwarning %00%00%00%00/' "$state/config/tilvaran/registry"
measure "32-bit window" tools/peak_memory_returning.script 1500
