#!/usr/bin/env bash
# Screenshots of the search box on a display (default :82): a library imported from text
# folders (e.g. msgunfmt output of the zh_CN and zh_TW catalogues), the tree filtered by a
# query and a match highlighted in the shown article, in a light and a dark theme.
# bench/search_shots.sh BUILD_DIR CN_FOLDER TW_FOLDER OUT_DIR [QUERY]
set -euo pipefail
build=$1 cn=$2 tw=$3 out=$4 query=${5:-错误}
export DISPLAY=${DISPLAY:-:82}
mkdir -p "$out"
for theme in xpsilver midnight; do
  app=$(mktemp -d)
  cp -r "$build"/dist/. "$app"/
  "$build"/tools/mxtool import-texts "$cn" --book 简体 --app "$app" >/dev/null
  "$build"/tools/mxtool import-texts "$tw" --book 繁體 --app "$app" >/dev/null
  printf '[View]\r\nThemeFile=%s\r\n' "$app/themes/$theme.sui" >"$app/Config.ini"
  "$app"/mxreader &
  pid=$!
  sleep 4
  win=$(xdotool search --pid "$pid" --onlyvisible | tail -1)
  xdotool windowactivate --sync "$win"
  sleep 1
  xdotool key --window "$win" ctrl+f
  xdotool type --delay 80 "$query"
  xdotool key Return
  sleep 1
  import -window root "$out/filtered-$theme.png"
  # The first article of the first book (its row in the window as the program lays it out
  # on a 1280x800 screen), then the first match.
  xdotool mousemove --window "$win" 183 211 click 1
  sleep 1
  xdotool key F3
  sleep 1
  import -window root "$out/highlight-$theme.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$app"
done
