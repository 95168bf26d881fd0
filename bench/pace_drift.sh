#!/usr/bin/env bash
# pace_drift.sh [BUILD_DIR] [SECONDS]: a real reading of each module under Xvfb for SECONDS
# (default 60) at 589 字/分钟 (rate 14), the module's own clock read against the wall clock
# by mx_pacer_drive. Needs xvfb-run (packages xvfb, xauth).
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
dist="$build/dist"
run() {
  xvfb-run -a -s '-screen 0 1280x800x24' "$build/bench/mx_pacer_drive" "$1" --config "$2" \
    --run "$seconds" --at "$((seconds / 2)):report" "$here/texts/beiying.txt" | grep -v '^config'
}
echo "line reading:"
run "$dist/libLinePacer.so" '<blockConfig rate="14" beepOnRefresh="0"/>'
echo "follow reading:"
run "$dist/libStepPacer.so" '<flashConfig rate="14" beepOnRefresh="0"/>'
