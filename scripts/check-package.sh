#!/usr/bin/env bash
# Checks the Debian package as a new user would meet it: check-package.sh [DEB]
# Without DEB the package is built first (scripts/package.sh). The package is unpacked into
# a temporary root and its program started from there by an unprivileged user (nobody, when
# run as root) with a fresh home, no XDG variables and no display, for a few seconds. The
# user's settings and library must then be in the XDG folders, and no message box may have
# been shown (the program writes each one to stderr as "mxreader: TITLE: TEXT"); mxtool
# from the same root must open that library without --app. Then lintian must report no
# error and appstreamcli must accept the AppStream description.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-}
if [ -z "$deb" ]; then
  deb=$(scripts/package.sh | tail -n 1)
fi
[ -f "$deb" ] || { echo "check-package: no package at $deb" >&2; exit 1; }
deb=$(realpath "$deb")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "check-package: FAIL: $*" >&2; exit 1; }
# A failed start shows what the program wrote to stderr.
fail_start() {
  sed 's/^/  stderr: /' "$work/stderr" >&2
  fail "$@"
}

echo "check-package: $deb"
dpkg-deb -I "$deb" | sed -n 's/^ \(Version\|Installed-Size\|Depends\|Recommends\):/  \1:/p'

# The program from the unpacked root, as a user who owns neither the root nor the program.
dpkg-deb -x "$deb" "$work/root"
home="$work/home"
mkdir -m 700 "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
status=0
env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  timeout 6 "${as_user[@]}" "$work/root/usr/bin/mxreader" \
  >"$work/stdout" 2>"$work/stderr" </dev/null || status=$?
# timeout ends the running program with status 124; any other end is a failed start.
if [ "$status" -ne 124 ]; then
  fail_start "the program ended by itself with status $status within 6 seconds"
fi
boxes=$(grep '^mxreader: ' "$work/stderr" || true)
[ -z "$boxes" ] || fail "the program showed message boxes:
$boxes"
for file in .config/mxreader/Config.ini .local/share/mxreader/db/Lumo.db; do
  [ -s "$home/$file" ] || fail_start "no ~/$file after the first start (home: $(cd "$home" && find . | sort | tr '\n' ' '))"
done
echo "check-package: first start as $(stat -c %U "$home") wrote ~/.config/mxreader/Config.ini and ~/.local/share/mxreader/db/Lumo.db, no message box"

# The installed mxtool opens that user's library without being told where it is.
if ! env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
  timeout 30 "${as_user[@]}" "$work/root/usr/bin/mxtool" history >"$work/tool.out" 2>&1 </dev/null; then
  cat "$work/tool.out" >&2
  fail "mxtool history without --app does not open the user's library"
fi
echo "check-package: mxtool history without --app opened the user's library"

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "check-package: lintian reports no error"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/io.github.mxreader.metainfo.xml" ||
  fail "appstreamcli rejects the AppStream description"
echo "check-package: passed"
