#!/usr/bin/env bash
# reading_log_pace.sh [BUILD_DIR] [SECONDS]: a real reading of each module of SECONDS of reading
# (default 60) at 589 字/分钟 (rate 14) with two pauses of 5 s, the reading log attached: the
# record's pace reached (characters over active minutes) against characters over the wall time
# less the pauses, as mx_pacer_drive --log prints them. Runs on $DISPLAY when it is set, else
# under xvfb-run (packages xvfb, xauth).
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
dist="$build/dist"
first=$((seconds / 4))
second=$((seconds / 2 + 5))
total=$((seconds + 10))
run() {
  local drive=("$build/bench/mx_pacer_drive" "$1" --config "$2" --log --run "$total"
    --at "$first:key:Space" --at "$((first + 5)):key:Space"
    --at "$second:key:Space" --at "$((second + 5)):key:Space" "$here/texts/beiying.txt")
  if [ -n "${DISPLAY:-}" ]; then
    "${drive[@]}"
  else
    xvfb-run -a -s '-screen 0 1280x800x24' "${drive[@]}"
  fi | grep '^record'
}
echo "line reading:"
run "$dist/libLinePacer.so" '<blockConfig rate="14" beepOnRefresh="0"/>'
echo "follow reading:"
run "$dist/libStepPacer.so" '<flashConfig rate="14" beepOnRefresh="0"/>'
