#!/usr/bin/env bash
# What the measuring tools share (frame_cpu.sh, frame_instructions.sh, loading_frames.sh,
# memory_breakdown.sh, peak_memory.sh, scene_idle_cost.sh, scene_instructions.sh,
# startup_time.sh);
# sourced, not run.

# tilvaran_measure_setup NAME BUILD [targets...]: builds the targets (the
# game and its content besides) in BUILD and makes the run's scratch folder
# $work (removed at exit, with the X server of tilvaran_start_xvfb): a run
# folder $work/run of links to BUILD's content, without any player files,
# and a private runtime folder $work/runtime. With TILVARAN_CORE=N, $pin
# holds the taskset prefix that keeps a command on that core; the game is
# $tilvaran_game.
tilvaran_measure_setup() {
  local name=$1 build=$2
  shift 2
  [ -d "$build" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target tilvaran tilvaran_content "$@" -j 4 >/dev/null
  tilvaran_game=$build/run/tilvaran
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

# tilvaran_drivers x11|x11-silent|headless: the environment (arguments of
# env) of each way to run: on the private X server of tilvaran_start_xvfb
# with sound on (SDL's disk audio driver writing to /dev/null, so that every
# sound is loaded and mixed as on a sound card), the same with sound off
# (SDL's dummy audio driver, no sound loaded), or headless (SDL's dummy video
# and audio drivers, as the tests run).
tilvaran_drivers() {
  if [ "$1" = x11 ]; then
    echo -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
  elif [ "$1" = x11-silent ]; then
    echo -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy
  else
    echo -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
  fi
}

# tilvaran_start_game WAY SCRIPT OUTPUT: starts BUILD's game (of
# tilvaran_measure_setup) the way WAY of tilvaran_drivers over the run folder
# $work/run, with the player folder $work/data, the registry store below
# $work/config, the script SCRIPT and the captures in $work/captures (made
# empty); its output goes to OUTPUT. Sets $game_runner (the job to wait for)
# and $game_pid (the program's own process, for tilvaran_cpu).
tilvaran_start_game() {
  local way=$1 moves=$2 output=$3
  rm -rf "$work/captures" "$work/pid"
  mkdir -p "$work/captures" "$work/config" "$work/data"
  # shellcheck disable=SC2046
  env $(tilvaran_drivers "$way") \
    TILVARAN_DATA="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" TILVARAN_SCRIPT="$moves" TILVARAN_CAPTURE="$work/captures" \
    timeout -s KILL 900 sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid" "${pin[@]}" "$tilvaran_game" \
    >"$output" 2>&1 &
  game_runner=$!
  until [ -s "$work/pid" ]; do sleep 0.01; done
  game_pid=$(cat "$work/pid")
}

# tilvaran_cpu PID: the CPU nanoseconds of the program, its main thread then
# all its threads, from /proc/PID/task/*/schedstat.
tilvaran_cpu() {
  awk -v main="/proc/$1/task/$1/schedstat" 'FILENAME == main { m = $1 } { all += $1 } END { print m, all }' \
    "/proc/$1/task/"*/schedstat
}

# tilvaran_at_capture PID NAME: waits for the program's capture NAME (in
# $work/captures) and prints tilvaran_cpu then.
tilvaran_at_capture() {
  local pid=$1 file=$work/captures/$2.png
  until [ -f "$file" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before capture $2" >&2; return 1; }
    sleep 0.005
  done
  tilvaran_cpu "$pid"
}

# tilvaran_main_ms A B C FRAMES: the main thread's CPU milliseconds per
# frame from the tilvaran_cpu figures at three captures at frames a,
# b = a + FRAMES and b + 1: the CPU of a..b less that of b..b+1 (one frame
# and one picture written) over FRAMES - 1 frames.
tilvaran_main_ms() {
  awk -v a="$1" -v b="$2" -v c="$3" -v f="$4" 'BEGIN {
    split(a, A, " "); split(b, B, " "); split(c, C, " ")
    printf "%.4f\n", ((B[1] - A[1]) - (C[1] - B[1])) / 1e6 / (f - 1)
  }'
}

# tilvaran_build_yardsticks: builds the yardstick programs in build/release
# (this tree's, whatever build the game comes from).
tilvaran_build_yardsticks() {
  [ -d build/release ] || cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target present_minimal present_unchanged -j 4 >/dev/null
}

# tilvaran_yardstick PROGRAM FRAMES [options...]: runs the yardstick PROGRAM
# of build/release (present_unchanged, present_minimal) on the private X
# server, sound on SDL's disk driver as the game's, for FRAMES frames, and
# prints its line ("main thread M ms, process P ms CPU per frame ...").
tilvaran_yardstick() {
  local program=$1 frames=$2
  shift 2
  env -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
    timeout -s KILL 300 "${pin[@]}" build/release/"$program" "$@" --frames "$frames" 2>"$work/yardstick_errors" ||
    { cat "$work/yardstick_errors" >&2; echo "$program: the yardstick failed" >&2; return 1; }
}

# tilvaran_callgrind_difference LABEL A.OUT B.OUT A F: the instructions per
# frame between two callgrind runs (B quitting F frames after A, at frame
# A), less the pictures decoded meanwhile (the game's resources load while
# the menu stands, at frames that vary from run to run), and the functions
# whose self cost takes most of the difference.
tilvaran_callgrind_difference() {
  local label=$1 ta tb
  ta=$(($(tilvaran_callgrind_total "$2") - $(tilvaran_callgrind_decoding "$2")))
  tb=$(($(tilvaran_callgrind_total "$3") - $(tilvaran_callgrind_decoding "$3")))
  printf '%s: %d instructions per idle frame (frames %d to %d)\n' "$label" $(((tb - ta) / $5)) "$4" $(($4 + $5))
  awk -F '\t' -v f="$5" 'FNR == NR { a[$2] += $1; next } { b[$2] += $1 }
    END { for (k in b) { d = (b[k] - a[k]) / f; if (d >= 1000) printf "  %7d  %s\n", d, k } }' \
    <(tilvaran_callgrind_self "$2") <(tilvaran_callgrind_self "$3") | sort -rn | head -12
}

tilvaran_callgrind_total() { sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$1"; }

# The instructions of a callgrind file spent decoding pictures.
tilvaran_callgrind_decoding() {
  local n
  n=$(callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    sed -n 's/^ *\([0-9,][0-9,]*\) ([ 0-9.%]*)  *[^ ]*platform::ImageDecoder::Decode(.*/\1/p' | tr -d ',' | head -1)
  echo "${n:-0}"
}

# The self cost of each function in a callgrind file: "count<TAB>name",
# the name without its file and its parameters.
tilvaran_callgrind_self() {
  callgrind_annotate --threshold=100 "$1" 2>/dev/null |
    sed -n 's/^ *\([0-9,][0-9,]*\) ([ 0-9.%]*)  *\(.*\)$/\1\t\2/p' | grep -v 'PROGRAM TOTALS' | tr -d ',' |
    sed -e 's/ \[[^]]*\]$//' -e 's/\t[^\t:]*:\([^:]\)/\t\1/' -e 's/(anonymous namespace)/{anonymous}/g' -e 's/(.*$//'
}
