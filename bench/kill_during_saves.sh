#!/bin/bash
# A crash while the library is being written, then a user who starts afresh: mxtool imports a
# folder of texts into the library (the store code of the program), is killed with SIGKILL
# at a random moment, db/Lumo.db is deleted (its -wal and -shm stay, as a crash leaves them),
# the program itself starts again under Xvfb and ends on its own, and SQLite checks the new
# library. Then mxtool imports into it once more and SQLite checks it again. One line a run.
#
# usage: bench/kill_during_saves.sh [BUILD_DIR] [RUNS]     (default: build 10)
# Needs xvfb-run and sqlite3. Exits non-zero when any check is not "ok".
set -u
build=$(realpath "${1:-build}")
runs=${2:-10}
mxtool=$build/tools/mxtool
reader=$build/dist/mxreader
for tool in "$mxtool" "$reader"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)" >&2; exit 2; }
done
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (apt-get install -y sqlite3)" >&2; exit 2; }

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" "$build" "$runs"
fi

work=$(mktemp -d /tmp/kill-during-saves.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The program keeps its library beside its executable: it runs from a copy of the dist folder.
app=$work/app
cp -r "$(dirname "$reader")" "$app"
rm -rf "$app/db" "$app/Config.ini"
reader=$app/mxreader
mkdir -p "$work/texts" "$work/again"
# Three hundred texts of about 30 KB each: an import runs for several seconds.
line='天地玄黄，宇宙洪荒。日月盈昃，辰宿列张。寒来暑往，秋收冬藏。闰余成岁，律吕调阳。'
yes "$line" | head -n 260 > "$work/page.txt"
for i in $(seq -w 1 300); do cp "$work/page.txt" "$work/texts/第${i}篇.txt"; done
cp "$work/page.txt" "$work/again/再次.txt"

failures=0
for run in $(seq 1 "$runs"); do
    rm -rf "$app/db"
    # Saving in a loop until the kill.
    ( while :; do "$mxtool" import-texts "$work/texts" --book 书 --app "$app" >/dev/null 2>&1; done ) &
    saver=$!
    sleep "$(awk -v s="$RANDOM" 'BEGIN { printf "%.2f", 1.5 + (s % 250) / 100 }')"
    # The loop is held first, so that it starts no other mxtool; then its mxtool is killed.
    kill -STOP "$saver"
    pkill -KILL -P "$saver" -x mxtool
    kill -KILL "$saver"
    wait "$saver" 2>/dev/null
    while pgrep -f -- "--app $app" >/dev/null; do sleep 0.1; done
    wal=$(stat -c %s "$app/db/Lumo.db-wal" 2>/dev/null || echo none)
    left=$(ls "$app/db" | tr '\n' ' ')

    rm -f "$app/db/Lumo.db"
    # The program starts on what the crash left and ends after its first painted window.
    # A message box left open (a damaged library) would hold it: ended after 60 seconds.
    MX_QUIT_AFTER_SHOW=1 timeout 60 "$reader" >/dev/null 2>&1
    started=$?
    first=$(sqlite3 "$app/db/Lumo.db" 'PRAGMA integrity_check' 2>&1 | tr '\n' ' ' | cut -c1-90)
    "$mxtool" import-texts "$work/again" --book 书 --app "$app" >/dev/null 2>&1
    imported=$?
    second=$(sqlite3 "$app/db/Lumo.db" 'PRAGMA integrity_check' 2>&1 | tr '\n' ' ' | cut -c1-90)
    rows=$(sqlite3 "$app/db/Lumo.db" 'SELECT COUNT(*) FROM EARTICLE' 2>&1)
    printf 'run %2d: left after kill: %s(-wal %s bytes); start exit %s, integrity %s; import exit %s, integrity %s, rows %s\n' \
        "$run" "$left" "$wal" "$started" "$first" "$imported" "$second" "$rows"
    if [ "$started" != 0 ] || [ "$first" != "ok " ] || [ "$imported" != 0 ] ||
        [ "$second" != "ok " ] || [ "$rows" != 1 ]; then
        failures=$((failures + 1))
    fi
done
echo "$failures of $runs runs failed"
[ "$failures" = 0 ]
