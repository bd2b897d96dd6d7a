#!/usr/bin/env bash
# What the measuring tools share (frame_cpu.sh, loading_frames.sh,
# memory_breakdown.sh, peak_memory.sh, startup_time.sh); sourced, not run.

# tilvaran_measure_setup NAME BUILD [targets...]: builds the targets (the
# game and its content besides) in BUILD and makes the run's scratch folder
# $work (removed at exit, with the X server of tilvaran_start_xvfb): a run
# folder $work/run of links to BUILD's content, without any player files,
# and a private runtime folder $work/runtime. With TILVARAN_CORE=N, $pin
# holds the taskset prefix that keeps a command on that core.
tilvaran_measure_setup() {
  local name=$1 build=$2
  shift 2
  [ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target tilvaran tilvaran_content "$@" -j 4 >/dev/null
  pin=()
  if [ -n "${TILVARAN_CORE:-}" ]; then pin=(taskset -c "$TILVARAN_CORE"); fi
  work=$(mktemp -d "/tmp/tilvaran_${name}_XXXXXX")
  xvfb=
  trap tilvaran_measure_cleanup EXIT
  mkdir -p "$work/run" "$work/runtime"
  chmod 700 "$work/runtime"
  local entry base
  for entry in "$build"/run/*; do
    base=$(basename "$entry")
    case "$base" in tilvaran | tilvaran.cfg* | savegames | game.log | ads) continue ;; esac
    ln -s "$(realpath "$entry")" "$work/run/$base"
  done
}

tilvaran_measure_cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}

# tilvaran_start_xvfb: a private X server of 1024 x 768 x 24 for this run;
# its pid in $xvfb, its name in $display.
tilvaran_start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
  done
  display=":$(cat "$work/display")"
}
