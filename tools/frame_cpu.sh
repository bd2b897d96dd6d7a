#!/usr/bin/env bash
# CPU time per frame of the real program idling on a dealt Classic board at
# its own pacing (no fixed step): runs build/<type>/run/tilvaran over a
# temporary run folder, first as a new player in the game's full-screen mode
# of 16 bits (RGB565), then as the returning player in a window on the 32-bit
# desktop, each under xvfb-run (an X server of 1024 x 768 x 24) and headless
# (SDL's dummy video driver). The moves are those of tools/peak_memory.script
# and tools/peak_memory_returning.script; on the board the script captures
# three pictures, at frames A, B = A + F and B + 1. When each picture appears
# the tool reads the program's CPU time (user + system of all its threads,
# /proc/PID/stat); the CPU of A..B less that of B..B+1 (one frame and one
# picture written) is the CPU of F - 1 frames.
# Usage: tools/frame_cpu.sh [seconds on the board, default 20] [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build/release}
[ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tilvaran tilvaran_content -j 6 >/dev/null

work=$(mktemp -d /tmp/tilvaran_frame_cpu_XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/runtime"
chmod 700 "$work/runtime"
for entry in "$build"/run/*; do
  name=$(basename "$entry")
  case "$name" in tilvaran | tilvaran.cfg* | savegames | game.log | ads) continue ;; esac
  ln -s "$(realpath "$entry")" "$work/run/$name"
done

ticks=$(getconf CLK_TCK)
frames=$((seconds * 1000 / 16))  # the game's frame period is 16 ms

# The script of a run: the moves of $1 without its quit, the three captures
# from frame $2 on, then quit.
script() {
  local a=$2 b=$(($2 + frames))
  grep -v ' quit$' "$1"
  printf '@%d capture a\n@%d capture b\n@%d capture c\n@%d quit\n' "$a" "$b" $((b + 1)) $((b + 60))
}

cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Waits for the capture $1 and prints the program's CPU ticks then.
at_capture() {
  local pid=$1 file=$work/captures/$2.png
  until [ -f "$file" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before capture $2" >&2; return 1; }
    sleep 0.005
  done
  cpu "$pid"
}

# run NAME CONFIG SCRIPT FIRST-CAPTURE-FRAME headless|x11
run() {
  local name=$1 config=$2 moves=$3 first=$4 display=$5
  rm -rf "$work/captures" "$work/pid"
  mkdir -p "$work/captures" "$work/config" "$work/data"
  script "$moves" "$first" >"$work/script"
  local launch=(sh -c 'echo $$ >"$0"; exec "$1"' "$work/pid" "$build/run/tilvaran")
  local video=(-u SDL_VIDEODRIVER)
  if [ "$display" = x11 ]; then
    launch=(xvfb-run -a -s "-screen 0 1024x768x24" "${launch[@]}")
  else
    video=(SDL_VIDEODRIVER=dummy)
  fi
  env "${video[@]}" SDL_AUDIODRIVER=dummy \
    TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" TILVARAN_SCRIPT="$work/script" TILVARAN_CAPTURE="$work/captures" \
    timeout -s KILL 300 "${launch[@]}" >"$work/out_$name" 2>&1 &
  local runner=$!
  until [ -s "$work/pid" ]; do sleep 0.01; done
  local pid
  pid=$(cat "$work/pid")
  local a b c
  a=$(at_capture "$pid" a) && b=$(at_capture "$pid" b) && c=$(at_capture "$pid" c) || {
    wait "$runner" || true
    cat "$work/out_$name" >&2
    return 1
  }
  wait "$runner" || true
  awk -v name="$name" -v a="$a" -v b="$b" -v c="$c" -v f="$frames" -v t="$ticks" 'BEGIN {
    ms = ((b - a) - (c - b)) * 1000 / t / (f - 1)
    printf "%s: %.3f ms CPU per frame (%d frames; %.2f s CPU on the board)\n", name, ms, f - 1, (b - a) / t
  }'
}

for display in x11 headless; do
  rm -rf "$work/config" "$work/data"
  # The menu and the board come about 1000 frames in; captures start after
  # the deal has settled.
  run "rgb565 full screen, $display" "$work/config" tools/peak_memory.script 1300 "$display"
  registry="$work/config/tilvaran/registry"
  [ -f "$registry" ] || { echo "the first run wrote no registry store" >&2; exit 1; }
  sed -i 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' "$registry"
  run "32-bit window, $display" "$work/config" tools/peak_memory_returning.script 1000 "$display"
done
