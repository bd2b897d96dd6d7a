#!/usr/bin/env bash
# Start-up time of the real program: build/<type>/run/tilvaran headless (SDL's
# dummy video and audio drivers) at its own pacing, a first start over an
# empty configuration each time, quitting through the test script at frame 1
# (the first picture) and at frame 410 (the loading screen's "Click to
# start", where the captures show it). Prints the wall seconds of each run
# (GNU time's %e) and their median, for both.
# Usage: tools/startup_time.sh [runs, default 5] [build folder, default build/release]
# With TILVARAN_CORE=N the program runs on that core only (taskset).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${2:-build/release}
source tools/measure.sh
tilvaran_measure_setup startup "$build"
echo "$(date -u '+%F %H:%M UTC'); load average $(cut -d' ' -f1-3 /proc/loadavg); core: ${TILVARAN_CORE:-any}"
for frame in 1 410; do
  printf '@%d quit\n' "$frame" >"$work/script"
  times=()
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/config" "$work/data"
    mkdir -p "$work/config" "$work/data"
    env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TILVARAN_DATA="$work/run" \
      XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" \
      TILVARAN_SCRIPT="$work/script" timeout -s KILL 120 /usr/bin/time -f %e -o "$work/time" \
      "${pin[@]}" "$build/run/tilvaran" >/dev/null 2>&1 || true
    times+=("$(tail -n 1 "$work/time")")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "quit at frame $frame: ${times[*]} s; median $median s"
done
