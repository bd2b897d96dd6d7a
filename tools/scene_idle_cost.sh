#!/usr/bin/env bash
# The idle cost of every scene of the real program, in one run: the main
# thread's CPU time per frame while the scene stands unchanged, at the
# game's own pacing (no fixed step), on a private X server (Xvfb,
# 1024 x 768 x 24) started for this run, with sound on (SDL's disk audio
# driver writing to /dev/null); with --silent also with sound off (SDL's
# dummy audio driver).
#
# Each way runs build/<type>/run/tilvaran twice over a temporary run folder:
# first as a new player in the game's full-screen mode of 16 bits (RGB565),
# then as the returning player in a window on the 32-bit desktop (the
# registry store's full-screen flag cleared, the saved games removed). One
# script walks through the scenes in the order of the table below (those of
# tests/program/scene_repaint_test.cpp, in its order and with its names):
# each is reached with the scripted input, the pointer is put where it
# hovers over nothing, and after a second of standing still the script
# captures three pictures, at frames A, B = A + F and B + 1; the CPU of A..B
# less that of B..B+1 (one frame and one picture written) is the CPU of
# F - 1 frames (tools/measure.sh, as tools/frame_cpu.sh measures the idle
# board).
#
# The yardstick is tools/present_unchanged.cpp (an SDL program that only
# hands its unchanged picture to the window every frame, with --sound
# playing silence), run on the same X server just before and just after the
# game's run of each mode, in the same mode and with the same sound; each
# scene is set against the idle Classic board of the same run and against
# the mean of the two yardstick runs. Past the goals: a scene over 1.5 times
# the idle Classic board, or the idle Classic board over 1.5 times the
# update-only program. The same program once more with --no-update (it
# polls and sleeps, handing nothing) tells what one window update costs: a
# scene whose picture changes in every frame (a pulsing label) pays it in
# every frame, the idle board in none.
#
# Usage: tools/scene_idle_cost.sh [--silent] [seconds per scene, default 3] [build folder, default build/release]
# (the game of that build folder; the yardstick is always built in build/release)
# With TILVARAN_CORE=N the game and the yardstick run on that core only
# (taskset); the load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
silent=
if [ "${1:-}" = --silent ]; then silent=1; shift; fi
seconds=${1:-3}
build=${2:-build/release}

source tools/measure.sh
tilvaran_measure_setup scene_idle_cost "$build"
tilvaran_build_yardsticks

frames=$((seconds * 1000 / 16))  # the game's frame period is 16 ms

# The scenes, in the order the script reaches them: the name of each and
# what it is called in the table.
scenes=(menu change_player classic_start_dialog arcade_start_dialog high_scores help settings quit_question
  classic_paused game_menu classic_board arcade_board arcade_paused)
declare -A titles=(
  [menu]="the menu" [change_player]="change player" [classic_start_dialog]="the Classic start dialog"
  [arcade_start_dialog]="the Arcade start dialog" [high_scores]="high scores" [help]="help"
  [settings]="settings" [quit_question]="the quit question" [classic_paused]="paused (Classic)"
  [game_menu]="the in-game menu" [classic_board]="the Classic board" [arcade_board]="the Arcade board"
  [arcade_paused]="Arcade paused")

# The walk through the scenes from frame $1 on, where the menu stands (the
# input of a frame is handled in that frame); then quit.
walk() {
  local f=$1
  at() { printf '@%d %s\n' $((f + $1)) "$2"; }
  click() { at 0 "move $1 $2"; at 1 "down $1 $2"; at 2 "up $1 $2"; f=$((f + 3)); }
  idle() { f=$((f + $1)); }
  # The pointer where it hovers over nothing (or at $2 $3), a second of
  # standing still, then the three captures of the scene $1.
  measure() {
    at 0 "move ${2:-560} ${3:-424}"
    idle 60
    at 0 "capture $1_a"; at "$frames" "capture $1_b"; at $((frames + 1)) "capture $1_c"
    idle $((frames + 2))
  }
  measure menu
  click 416 110; idle 80; measure change_player; click 320 373; idle 60           # its OK
  click 320 157; idle 80; measure classic_start_dialog; click 379 382; idle 60    # Cancel
  click 320 203; idle 80; measure arcade_start_dialog; click 379 382; idle 60
  click 320 249; idle 80; measure high_scores; click 400 407; idle 60            # OK
  click 320 295; idle 80; measure help; click 320 407; idle 60
  click 320 341; idle 80; measure settings; click 386 354; idle 60
  click 320 387; idle 80; measure quit_question; click 380 299; idle 60          # No
  # A Classic game: its start dialog, Start, the deal.
  click 320 157; idle 80; click 260 383; idle 400
  at 0 "char p"; idle 1; measure classic_paused; at 0 "char x"; idle 80  # the bar comes back
  # The game menu stays open while the pointer is over its header.
  click 30 460; idle 60; measure game_menu 320 88; click 30 460; idle 30        # the menu button
  measure classic_board
  # Leave the game without saving it, then an Arcade game.
  click 30 460; idle 60; click 320 348; idle 60; click 319 297; idle 100
  click 320 203; idle 80; click 260 383; idle 400
  measure arcade_board
  at 0 "char p"; idle 1; measure arcade_paused; at 0 "char x"; idle 80
  at 0 quit
}

# The start of each run up to the menu: a new player's name and birth date
# (tools/peak_memory.script), or the returning player's two clicks
# (tools/peak_memory_returning.script); the frame the menu stands from.
new_player() { awk '/^@/ { split($1, f, "@"); if (f[2] + 0 > 824) exit } /^@/' tools/peak_memory.script; }
returning() { awk '/^@/ { split($1, f, "@"); if (f[2] + 0 > 601) exit } /^@/' tools/peak_memory_returning.script; }

# run MODE WAY START MENU-FRAME: one run through the scenes; prints a line
# "scene ms changing" for each scene (changing 1 when its last two captures
# differ).
run() {
  local mode=$1 way=$2 start=$3 menu=$4
  { "$start"; walk "$menu"; } >"$work/script"
  tilvaran_start_game "$way" "$work/script" "$work/out"
  local scene a b c
  for scene in "${scenes[@]}"; do
    a=$(tilvaran_at_capture "$game_pid" "${scene}_a") && b=$(tilvaran_at_capture "$game_pid" "${scene}_b") &&
      c=$(tilvaran_at_capture "$game_pid" "${scene}_c") || {
      wait "$game_runner" || true
      echo "$mode: the run did not reach $scene" >&2
      cat "$work/out" >&2
      return 1
    }
    # Frames B and B + 1 of a scene whose picture changes in every frame differ.
    local changing=0
    cmp -s "$work/captures/${scene}_b.png" "$work/captures/${scene}_c.png" || changing=1
    echo "$scene $(tilvaran_main_ms "$a" "$b" "$c" "$frames") $changing"
  done
  wait "$game_runner" || true
}

# The update-only program's main-thread milliseconds per frame.
update_only() { tilvaran_yardstick present_unchanged "$frames" "$@" | awk '{ print $3 }'; }

# table TITLE FIGURES BEFORE AFTER NO-UPDATE: the table of one run.
table() {
  echo
  echo "$1: the update-only program $3 ms before the game's run, $4 ms after;" \
    "without its update $5 ms (one window update $(awk -v a="$3" -v b="$4" -v n="$5" 'BEGIN { printf "%.3f", (a + b) / 2 - n }') ms)"
  awk -v before="$3" -v after="$4" -v titles="$(for s in "${scenes[@]}"; do printf '%s=%s;' "$s" "${titles[$s]}"; done)" '
    BEGIN { n = split(titles, t, ";"); for (i = 1; i < n; i++) { split(t[i], kv, "="); title[kv[1]] = kv[2] } }
    { order[NR] = $1; ms[$1] = $2; changing[$1] = $3 }
    END {
      yard = (before + after) / 2; board = ms["classic_board"]
      printf "  %-26s %9s %9s %13s\n", "scene", "ms/frame", "/ board", "/ update-only"
      past = 0
      for (i = 1; i <= NR; i++) {
        s = order[i]; note = ""
        if (s == "classic_board" && ms[s] > 1.5 * yard) { note = "  past the goal (1.5 x the update-only program)"; past++ }
        if (s != "classic_board" && ms[s] > 1.5 * board) { note = "  past the goal (1.5 x the board)"; past++ }
        if (changing[s]) note = note "  (changes from frame to frame)"
        printf "  %-26s %9.3f %9.2f %13.2f%s\n", title[s], ms[s], ms[s] / board, ms[s] / yard, note
      }
      printf "  %d of %d past the goals\n", past, NR
    }' "$2"
}

# The private X server, on the first free display.
tilvaran_start_xvfb

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); core: ${TILVARAN_CORE:-any};" \
  "$frames frames a scene; Xvfb $display 1024x768x24"
ways=(x11)
[ -z "$silent" ] || ways+=(x11-silent)
for way in "${ways[@]}"; do
  sound=(--sound)
  label="sound on (disk audio driver)"
  if [ "$way" = x11-silent ]; then
    sound=()
    label="sound off (dummy audio)"
  fi
  rm -rf "$work/config" "$work/data"
  before=$(update_only --fullscreen "${sound[@]}")
  run "full screen" "$way" new_player 900 >"$work/full_screen"
  after=$(update_only --fullscreen "${sound[@]}")
  none=$(update_only --fullscreen --no-update "${sound[@]}")
  table "RGB565 full screen, $label" "$work/full_screen" "$before" "$after" "$none"

  registry="$work/config/tilvaran/registry"
  [ -f "$registry" ] || { echo "the first run wrote no registry store" >&2; exit 1; }
  sed -i 's/^V 4 fullscreen %01%00%00%00$/V 4 fullscreen %00%00%00%00/' "$registry"
  rm -rf "$work/data/tilvaran/savegames"
  before=$(update_only "${sound[@]}")
  run "window" "$way" returning 660 >"$work/window"
  after=$(update_only "${sound[@]}")
  none=$(update_only --no-update "${sound[@]}")
  table "32-bit window, $label" "$work/window" "$before" "$after" "$none"
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
