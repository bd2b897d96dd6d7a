#!/usr/bin/env bash
# CPU time of every frame from the start through the loading screen, as a
# player runs the game: on a private X server (Xvfb, 1024 x 768 x 24) started
# for this run, with sound on (SDL's disk audio driver writing to /dev/null,
# so every sound is loaded and mixed) and the game's own pacing (no fixed
# step). Two starts over a temporary run folder: a first start (a new player,
# the game's full-screen mode of 16 bits, RGB565) and the returning player in
# a window on the 32-bit desktop. Each start runs through the loading scene
# and the click to the menu, then quits; TILVARAN_FRAME_TIMES records each
# frame tick's CPU (the main thread's and the whole process's, user and
# system). The tool prints, for each start, the CPU before the first tick,
# the first tick, the frames after it over the limit (default 16 ms of the
# main thread) and the largest of them, and the largest frame of the whole
# process (all threads: the audio and the picture decoding worker too); with
# -v every frame's line.
# Usage: tools/loading_frames.sh [-v] [runs, default 1] [build folder, default build/release]
# With TILVARAN_CORE=N the game runs on that core only (taskset);
# TILVARAN_LIMIT_MS sets the limit. The load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
verbose=0
if [ "${1:-}" = -v ]; then verbose=1; shift; fi
runs=${1:-1}
build=${2:-build/release}
limit=${TILVARAN_LIMIT_MS:-16}

source tools/measure.sh
tilvaran_measure_setup loading "$build"

# The first start: the click after loading opens the new player's dialog,
# which is left open; the returning player's click goes to the menu.
printf '@560 move 620 20\n@561 down 620 20\n@562 up 620 20\n@640 quit\n' >"$work/script"

tilvaran_start_xvfb

# start NAME: one run of the program; prints its summary line.
start() {
  local name=$1
  rm -f "$work/times"
  env -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" TILVARAN_SCRIPT="$work/script" TILVARAN_FRAME_TIMES="$work/times" \
    timeout -s KILL 120 "${pin[@]}" "$build/run/tilvaran" >"$work/out" 2>&1 || true
  [ -s "$work/times" ] || { cat "$work/out" >&2; echo "$name: no frame times" >&2; return 1; }
  if [ "$verbose" = 1 ]; then grep -v '^#' "$work/times" | sed "s/^/$name: /"; fi
  awk -v name="$name" -v limit="$limit" '
    /^#/ { next }
    $1 == 0 { before = $2 / 1000; next }
    $1 == 1 { first = $2 / 1000; next }
    { n++; ms = $2 / 1000; if (ms > max) { max = ms; at = $1 }
      if ($3 / 1000 > pmax) { pmax = $3 / 1000; pat = $1 }
      if (ms > limit) { over++; list = list sprintf(" %d:%.1f", $1, ms) } }
    END { printf "%s: before the first frame %.0f ms, first frame %.1f ms; frames 2-%d: %d over %g ms, largest %.1f ms (frame %d), of the whole process %.1f ms (frame %d)%s\n",
          name, before, first, n + 1, over, limit, max, at, pmax, pat, over ? ";" list : "" }' "$work/times"
}

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); core: ${TILVARAN_CORE:-any}; $(date -u '+%F %H:%M UTC')"
for ((i = 1; i <= runs; i++)); do
  rm -rf "$work/config" "$work/data"
  mkdir -p "$work/config" "$work/data"
  start "rgb565 full screen, first start"
  registry="$work/config/tilvaran/registry"
  [ -f "$registry" ] || { echo "the first run wrote no registry store" >&2; exit 1; }
  sed -i 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' "$registry"
  start "32-bit window, returning player"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
