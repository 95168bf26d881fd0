#!/bin/sh
# The program's start on a large library, for one or more builds side by side: the time to the
# first painted window, to the tree filled and usable, and the peak memory (max RSS).
#   bench/start_times.sh LIBRARY_DIR RUNS BUILD_DIR...
# LIBRARY_DIR holds db/Lumo.db (bench/mx_genlib makes one). Each build's mxreader is copied
# beside a hard link of the library, since the program reads the library of its own folder.
# The platform is offscreen unless QT_QPA_PLATFORM or DISPLAY says otherwise.
set -eu
library=$1
runs=$2
shift 2
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
for build in "$@"; do
    place=$(mktemp -d)
    mkdir -p "$place/db"
    cp "$build/dist/mxreader" "$place/"
    # With its themes the folder is the program's own (portable): the library beside it.
    cp -r "$build/dist/themes" "$place/" 2>/dev/null || mkdir "$place/themes"
    ln "$library/db/Lumo.db" "$place/db/Lumo.db" 2>/dev/null || cp "$library/db/Lumo.db" "$place/db/"
    echo "== $build"
    i=0
    while [ "$i" -lt "$runs" ]; do
        MX_REPORT_STARTUP=1 MX_QUIT_AFTER_SHOW=1 /usr/bin/time -f "max RSS: %M kB" \
            "$place/mxreader" 2>&1 | grep -E '^(startup|tree usable|max RSS)' | tr '\n' ' '
        echo
        i=$((i + 1))
    done
    rm -rf "$place"
done
