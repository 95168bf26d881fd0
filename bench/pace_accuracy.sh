#!/usr/bin/env bash
# pace_accuracy.sh [BUILD_DIR]: how close the reader modules' schedule comes to the asked pace.
# Builds an article of exactly 10,000 counted characters from bench/texts/beiying.txt and asks
# `mxtool pace` for its schedule at 600 字/分钟 by both methods: the goal is 1,000 s.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The prose has no ASCII, so every character counts as one (CountWords).
python3 - "$here/texts/beiying.txt" "$work/article.txt" <<'PY'
import sys
paragraphs = open(sys.argv[1], encoding="utf-8").read().split("\n")[2:]
paragraphs = [p for p in paragraphs if p]
out, count, i = [], 0, 0
while count < 10000:
    p = paragraphs[i % len(paragraphs)][: 10000 - count]
    out.append(p)
    count += len(p)
    i += 1
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
for method in line follow; do
  summary=$("$build/tools/mxtool" pace "$work/article.txt" --method "$method" --cpm 600 | tail -n 1)
  ms=$(echo "$summary" | sed -E 's/^total ([0-9]+) ms.*/\1/')
  echo "$method: $summary"
  python3 -c "import sys; ms=int(sys.argv[1]); print(f'  {ms/1000:.3f} s against 1000 s: {100*(ms-1e6)/1e6:+.4f} %')" "$ms"
done
