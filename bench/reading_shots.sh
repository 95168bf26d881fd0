#!/usr/bin/env bash
# reading_shots.sh [BUILD_DIR] [OUT_DIR]: pictures of both reading windows mid-reading under
# Xvfb, on real prose and a classical poem, at 300 字/分钟 (rate 0) and 1547 字/分钟 (rate 34),
# and of the result both show at the end of an article.
set -euo pipefail
build=${1:-build}
out=${2:-shots}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
shoot() { # module config seconds picture files...
  local module=$1 config=$2 at=$3 picture=$4
  shift 4
  xvfb-run -a -s '-screen 0 1280x800x24' "$build/bench/mx_pacer_drive" "$build/dist/$module" \
    --config "$config" --run "$((at + 1))" --at "$at:shot:$out/$picture" "$@" | grep -v '^config'
}
shoot libLinePacer.so '<blockConfig rate="0" beepOnRefresh="0"/>' 6 line-300-prose.png \
  "$here/texts/beiying.txt" "$here/texts/jiangjinjiu.txt"
shoot libLinePacer.so '<blockConfig rate="34" beepOnRefresh="0"/>' 5 line-1547-poem.png \
  "$here/texts/jiangjinjiu.txt" "$here/texts/beiying.txt"
shoot libStepPacer.so '<flashConfig rate="0" beepOnRefresh="0"/>' 6 follow-300-prose.png \
  "$here/texts/beiying.txt" "$here/texts/jiangjinjiu.txt"
shoot libStepPacer.so '<flashConfig rate="34" beepOnRefresh="0"/>' 3 follow-1547-poem.png \
  "$here/texts/jiangjinjiu.txt" "$here/texts/beiying.txt"
shoot libStepPacer.so '<flashConfig rate="34" extractWordCount="8" lineCount="2" beepOnRefresh="0"/>' \
  5 follow-1547-prose-2lines.png "$here/texts/beiying.txt"
# The end of the first of two articles: both windows show the same result (本篇读完).
shoot libLinePacer.so '<blockConfig rate="34" beepOnRefresh="0"/>' 10 line-1547-end.png \
  "$here/texts/jiangjinjiu.txt" "$here/texts/beiying.txt"
shoot libStepPacer.so '<flashConfig rate="34" beepOnRefresh="0"/>' 10 follow-1547-end.png \
  "$here/texts/jiangjinjiu.txt" "$here/texts/beiying.txt"
