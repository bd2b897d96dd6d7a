#!/usr/bin/env bash
# Instructions per idle frame of one menu scene of the real program, counted
# by callgrind as tools/frame_instructions.sh counts the idle board
# (headless, TILVARAN_FIXED_STEP=1, only inside Application::FrameTick): a
# first start (tools/peak_memory.script up to the menu, RGB565 full screen)
# reaches the scene with the clicks of tools/scene_idle_cost.sh and puts the
# pointer where it hovers over nothing; the run quits once at frame A and
# once at A + F, the scene idle between; the difference over F is one idle
# frame, on the main thread alone (the file of its first thread). The
# functions that take most of the difference are listed.
# Usage: tools/scene_instructions.sh menu|change_player|arcade_start_dialog|high_scores|help|settings [F, default 200] [build folder, default build/release]
# With TILVARAN_CORE=N the runs are kept on that core (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
scene=$1
frames=${2:-200}
build=${3:-build/release}
# The menu button that opens each scene (the menu stands from frame 900).
declare -A buttons=([menu]="" [change_player]="416 110" [arcade_start_dialog]="320 203" [high_scores]="320 249" [help]="320 295"
  [settings]="320 341")
[ -n "${buttons[$scene]+set}" ] || { echo "unknown scene: $scene" >&2; exit 2; }

source tools/measure.sh
tilvaran_measure_setup scene_instructions "$build"

# run QUIT_FRAME OUT: one callgrind run of a first start, quitting at
# QUIT_FRAME.
run() {
  local quit=$1 out=$2 button
  read -ra button <<<"${buttons[$scene]}"
  rm -rf "$work/config" "$work/data"
  mkdir -p "$work/config" "$work/data"
  {
    awk '/^@/ { split($1, f, "@"); if (f[2] + 0 > 824) exit } /^@/' tools/peak_memory.script
    if [ ${#button[@]} -eq 2 ]; then
      printf '@900 move %s %s\n@901 down %s %s\n@902 up %s %s\n' "${button[@]}" "${button[@]}" "${button[@]}"
    fi
    echo "@983 move 560 424"
    echo "@$quit quit"
  } >"$work/moves"
  env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TILVARAN_FIXED_STEP=1 TILVARAN_DATA="$work/run" \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
    TILVARAN_SCRIPT="$work/moves" "${pin[@]}" valgrind --tool=callgrind --separate-threads=yes --callgrind-out-file="$out" \
    --toggle-collect='Application::FrameTick()' "$build/run/tilvaran" >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; echo "the run to frame $quit failed" >&2; return 1; }
}

a=1600
run "$a" "$work/a.out"
run $((a + frames)) "$work/b.out"
tilvaran_callgrind_difference "$scene" "$work/a.out-01" "$work/b.out-01" "$a" "$frames"
