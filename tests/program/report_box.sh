#!/bin/bash
# Runs the program on an X server of its own (Xvfb) with a screen of the
# given size and writes where its message boxes stand, one line a box:
#   BOX x y width height <title>
# then answers each with Return (the report question's default is No).
# usage: report_box.sh WIDTHxHEIGHT PROGRAM SCRIPT OUTDIR
# The caller sets XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR and
# TILVARAN_DATA for the run.
size=$1 program=$2 script=$3 out=$4
for tool in Xvfb xwininfo xdotool; do
  command -v $tool >/dev/null || { echo "SKIP $tool is not installed"; exit 0; }
done
xvfb_pid=""
for try in 1 2 3 4 5; do
  display=:$((RANDOM % 3000 + 1000))
  Xvfb $display -screen 0 ${size}x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 1
  kill -0 $xvfb_pid 2>/dev/null && DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break
  kill $xvfb_pid 2>/dev/null; wait $xvfb_pid 2>/dev/null; xvfb_pid=""
done
[ -n "$xvfb_pid" ] || { echo "SKIP no X server could be started"; exit 0; }
export DISPLAY=$display
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null TILVARAN_FIXED_STEP=1 TILVARAN_SCRIPT=$script \
  "$program" 2>"$out/stderr.txt" &
program_pid=$!
for title in "Error occurred" "Tilvaran has stopped."; do
  window=""
  for i in $(seq 1 3000); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" | awk '{print $1}' | head -1)
    [ -n "$window" ] && break
    kill -0 $program_pid 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "NOBOX $title"; continue; }
  sleep 1  # mapped and laid out
  geometry=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  echo "BOX $geometry $title"
  command -v import >/dev/null && import -window root "$out/$(echo "$title" | tr -dc 'A-Za-z').png" 2>/dev/null
  xdotool key --window "$window" Return
  sleep 0.5
done
for i in $(seq 1 50); do kill -0 $program_pid 2>/dev/null || break; sleep 0.2; done
kill $program_pid 2>/dev/null
wait $program_pid
echo "STATUS $?"
kill $xvfb_pid 2>/dev/null
wait $xvfb_pid 2>/dev/null
exit 0
