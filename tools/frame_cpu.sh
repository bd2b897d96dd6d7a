#!/usr/bin/env bash
# CPU time per frame of the real program idling on a dealt Classic board at
# its own pacing (no fixed step), measured three ways, each labelled:
#  - as a player runs it: on a private X server (Xvfb, 1024 x 768 x 24)
#    started for this run, with sound on (SDL's disk audio driver writing to
#    /dev/null, so every sound is loaded and mixed as on a sound card);
#    beside each mode, tools/present_minimal.cpp on the same X server (an
#    SDL program that blits, converting where the formats differ, the same
#    unchanging picture into the window's surface every frame) and
#    tools/present_unchanged.cpp (one that only hands its unchanged picture
#    to the window every frame, playing silence with --sound): the latter is
#    the yardstick of the idle frame;
#  - on the same X server with sound off (SDL's dummy audio driver, no sound
#    loaded): what sound costs is the difference; beside each mode the
#    update-only program without sound;
#  - headless: SDL's dummy video and audio drivers (no sound loaded), as the
#    tests run.
# Each way runs build/<type>/run/tilvaran over a temporary run folder, first
# as a new player in the game's full-screen mode of 16 bits (RGB565), then as
# the returning player in a window on the 32-bit desktop. The moves are those
# of tools/peak_memory.script and tools/peak_memory_returning.script; on the
# board the script captures three pictures, at frames A, B = A + F and
# B + 1. When each picture appears the tool reads the program's CPU time,
# of its main thread (the frame's own work and what it hands to the window)
# and of all its threads, from /proc/PID/task/*/schedstat (nanoseconds);
# the CPU of A..B less that of B..B+1 (one frame and one picture written) is
# the CPU of F - 1 frames. The update-only program runs just before and
# just after the game's run of each mode (with sound and without); the line
# after ends with the game's main-thread figure of that mode and way over
# that program's, and over the mean of its two runs. The X server's own CPU
# is counted for neither program.
# Usage: tools/frame_cpu.sh [seconds on the board, default 20] [build folder, default build/release]
# (the game of that build folder; the yardsticks are always built in build/release)
# With TILVARAN_CORE=N the game and the yardstick run on that core only
# (taskset); the load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=${2:-build/release}

source tools/measure.sh
tilvaran_measure_setup frame_cpu "$build"
tilvaran_build_yardsticks

frames=$((seconds * 1000 / 16))  # the game's frame period is 16 ms

# The script of a run: the moves of $1 without its quit, the three captures
# from frame $2 on, then quit.
script() {
  local a=$2 b=$(($2 + frames))
  grep -v ' quit$' "$1"
  printf '@%d capture a\n@%d capture b\n@%d capture c\n@%d quit\n' "$a" "$b" $((b + 1)) $((b + 60))
}

# run NAME SCRIPT FIRST-CAPTURE-FRAME x11|x11-silent|headless
run() {
  local name=$1 moves=$2 first=$3 way=$4
  script "$moves" "$first" >"$work/script"
  tilvaran_start_game "$way" "$work/script" "$work/out_$name"
  local a b c
  a=$(tilvaran_at_capture "$game_pid" a) && b=$(tilvaran_at_capture "$game_pid" b) &&
    c=$(tilvaran_at_capture "$game_pid" c) || {
    wait "$game_runner" || true
    cat "$work/out_$name" >&2
    return 1
  }
  wait "$game_runner" || true
  game_main=$(tilvaran_main_ms "$a" "$b" "$c" "$frames")
  awk -v name="$name" -v a="$a" -v b="$b" -v c="$c" -v f="$frames" -v main="$game_main" 'BEGIN {
    split(a, A, " "); split(b, B, " "); split(c, C, " ")
    all = ((B[2] - A[2]) - (C[2] - B[2])) / 1e6 / (f - 1)
    printf "%s: main thread %.3f ms, process %.3f ms CPU per frame (%d frames)\n", name, main, all, f - 1
  }'
}

# yardstick NAME PROGRAM [--fullscreen] [--sound]: a yardstick on the private
# X server (sound on SDL's disk driver, as the game's). The update-only
# program runs twice, just before the game's run (NAME ends in "before the
# game") and just after it: the game's figure is set against the mean of the
# two, so that a change of the host's load while they run weighs on both
# sides alike.
yardstick() {
  local name=$1 program=$2
  shift 2
  local line
  line=$(tilvaran_yardstick "$program" "$frames" "$@") || { echo "$name: the yardstick failed" >&2; return 1; }
  if [ "$program" = present_unchanged ]; then
    local main
    main=$(awk -v l="$line" 'BEGIN { split(l, w, " "); print w[3] }')
    case "$name" in
    *"before the game")
      yardstick_before=$main
      ;;
    *)
      line="$line; the game's main thread / this: $(awk -v g="$game_main" -v m="$main" 'BEGIN {
        printf "%.2f", g / m }'), / the mean of this and the run before the game: $(awk -v g="$game_main" \
        -v m="$main" -v b="$yardstick_before" 'BEGIN { printf "%.2f", g / ((m + b) / 2) }')"
      ;;
    esac
  fi
  echo "$name: $line"
}

# The private X server, on the first free display.
tilvaran_start_xvfb

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); core: ${TILVARAN_CORE:-any}"
for way in x11 x11-silent headless; do
  if [ "$way" = x11 ]; then
    label="as a player runs it (Xvfb $display 1024x768x24, sound on the disk driver)"
  elif [ "$way" = x11-silent ]; then
    label="Xvfb $display, sound off (dummy audio)"
  else
    label="headless (dummy video, dummy audio: no sound)"
  fi
  rm -rf "$work/config" "$work/data"
  if [ "$way" = x11 ]; then
    yardstick "update-only SDL program, full screen, sound on, same X server, before the game" present_unchanged --fullscreen --sound
  elif [ "$way" = x11-silent ]; then
    yardstick "update-only SDL program, full screen, sound off, same X server, before the game" present_unchanged --fullscreen
  fi
  # The menu and the board come about 1000 frames in; captures start after
  # the deal has settled.
  run "rgb565 full screen, $label" tools/peak_memory.script 1300 "$way"
  if [ "$way" = x11 ]; then
    yardstick "minimal SDL program, RGB565 picture, full screen, same X server" present_minimal --fullscreen
    yardstick "update-only SDL program, full screen, sound on, same X server" present_unchanged --fullscreen --sound
  elif [ "$way" = x11-silent ]; then
    yardstick "update-only SDL program, full screen, sound off, same X server" present_unchanged --fullscreen
  fi
  registry="$work/config/tilvaran/registry"
  [ -f "$registry" ] || { echo "the first run wrote no registry store" >&2; exit 1; }
  sed -i 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' "$registry"
  if [ "$way" = x11 ]; then
    yardstick "update-only SDL program, window, sound on, same X server, before the game" present_unchanged --sound
  elif [ "$way" = x11-silent ]; then
    yardstick "update-only SDL program, window, sound off, same X server, before the game" present_unchanged
  fi
  run "32-bit window, $label" tools/peak_memory_returning.script 1000 "$way"
  if [ "$way" = x11 ]; then
    yardstick "minimal SDL program, 32-bit picture, window, same X server" present_minimal
    yardstick "update-only SDL program, window, sound on, same X server" present_unchanged --sound
  elif [ "$way" = x11-silent ]; then
    yardstick "update-only SDL program, window, sound off, same X server" present_unchanged
  fi
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
