#!/usr/bin/env bash
# Where the resident memory of the real program goes, in the 32-bit window
# as a player runs it: a private X server (Xvfb, 1024 x 768 x 24) and sound
# on SDL's disk driver (every sound loaded and mixed, written to /dev/null).
# Like tools/peak_memory.sh it runs build/<type>/run/tilvaran with fixed time
# steps over a temporary run folder: a first start (tools/peak_memory.script,
# full screen, which makes the player) and then the returning player in a
# window (tools/peak_memory_returning.script), whose run is measured:
#  - smaps: /proc/PID/smaps read every few milliseconds; the reading with the
#    most resident memory is summed by kind of mapping (the heap and the
#    other anonymous memory, the X shared-memory surface, the program, each
#    shared library) and printed beside the run's VmHWM (the peak itself,
#    which a reading may miss by what lives for less than its interval);
#  - with --massif, the heap of the same run under valgrind's massif: the
#    peak snapshot's largest allocation sites and their callers (cut at 1 %).
# Usage: tools/memory_breakdown.sh [--massif] [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
massif=0
if [ "${1:-}" = --massif ]; then massif=1; shift; fi
build=${1:-build/release}

source tools/measure.sh
tilvaran_measure_setup breakdown "$build"
mkdir -p "$work/config" "$work/data"

tilvaran_start_xvfb
game_env=(-u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
          TILVARAN_FIXED_STEP=1 TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$work/config"
          XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime")

env "${game_env[@]}" TILVARAN_SCRIPT="$PWD/tools/peak_memory.script" timeout -s KILL 300 \
  "$build/run/tilvaran" >"$work/out" 2>&1 || true
registry="$work/config/tilvaran/registry"
[ -f "$registry" ] || { cat "$work/out" >&2; echo "the first run wrote no registry store" >&2; exit 1; }
sed -i 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' "$registry"
cp -a "$work/config" "$work/config.saved"

echo "$(date -u '+%F %H:%M UTC'); load average $(cut -d' ' -f1-3 /proc/loadavg); 32-bit window, Xvfb, sound on"

# smaps: the returning player's run, read while it runs.
# (env executes the program in its own process: $! is the program's id.)
env "${game_env[@]}" TILVARAN_SCRIPT="$PWD/tools/peak_memory_returning.script" \
  "$build/run/tilvaran" >"$work/out" 2>&1 &
pid=$!
best=0
while kill -0 "$pid" 2>/dev/null; do
  cp "/proc/$pid/smaps" "$work/smaps.now" 2>/dev/null || break
  hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo "$best")
  rss=$(awk '/^Rss:/ { s += $2 } END { print s + 0 }' "$work/smaps.now")
  if [ "$rss" -gt "$best" ]; then best=$rss; mv "$work/smaps.now" "$work/smaps.peak"; fi
  [ -n "$hwm" ] && echo "$hwm" >"$work/hwm"
  sleep 0.002
done
wait "$pid" || true
printf 'VmHWM (the peak) %.1f MiB; the fullest reading %.1f MiB resident:\n' \
  "$(awk '{ print $1 / 1024 }' "$work/hwm")" "$(awk -v k="$best" 'BEGIN { print k / 1024 }')"
awk -v program="$(realpath "$build/run/tilvaran")" '
  /^[0-9a-f]+-[0-9a-f]+ / { name = $6; for (i = 7; i <= NF; i++) name = name " " $i
    if (name == "") kind = "anonymous (heap arenas, mmapped blocks, thread stacks)"
    else if (name == "[heap]") kind = "[heap] (the main malloc arena)"
    else if (name ~ /^\/SYSV/) kind = "X shared memory (the window surface)"
    else if (name == program) kind = "the program"
    else if (name ~ /\.so/) { n = name; sub(/.*\//, "", n); sub(/\.so.*/, "", n); kind = "library " n }
    else kind = name
    next }
  /^Rss:/ { rss[kind] += $2 }
  END { for (k in rss) if (rss[k] >= 64) printf "%8.2f MiB  %s\n", rss[k] / 1024, k }' \
  "$work/smaps.peak" | sort -rn
awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 } /^Rss:/ { if (name ~ /\.so/) s += $2 }
     END { printf "%8.2f MiB  all shared libraries\n", s / 1024 }' "$work/smaps.peak"

if [ "$massif" = 1 ]; then
  rm -rf "$work/config"
  cp -a "$work/config.saved" "$work/config"
  env "${game_env[@]}" TILVARAN_SCRIPT="$PWD/tools/peak_memory_returning.script" timeout -s KILL 1200 \
    valgrind --tool=massif --massif-out-file="$work/massif.out" --threshold=1.0 --peak-inaccuracy=0.5 \
    "$build/run/tilvaran" >"$work/out" 2>&1 || true
  [ -s "$work/massif.out" ] || { cat "$work/out" >&2; echo "massif wrote nothing" >&2; exit 1; }
  echo
  echo "massif, the heap at its peak (valgrind --tool=massif --threshold=1.0), MiB, with the"
  echo "callers of each site to the fourth level (to the seventh from 0.5 MiB on):"
  awk '/^heap_tree=peak/ { peak = 1; next } /^snapshot=/ { peak = 0 }
       peak && /^ *n[0-9]+: [0-9]+ / {
         match($0, /^ */); depth = RLENGTH
         if (depth > 7 || (depth > 4 && $2 < 524288)) next
         site = $0; sub(/^ *n[0-9]+: [0-9]+ /, "", site); sub(/^0x[0-9A-F]+: /, "", site)
         sub(/ \(in [^)]*\)$/, "", site); sub(/\(.*$/, "", site)
         printf "%*s%6.2f  %s\n", 2 * depth, "", $2 / 1048576, site }' "$work/massif.out"
fi
