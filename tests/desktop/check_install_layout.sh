#!/usr/bin/env bash
# check_install_layout.sh SOURCE_DIR BUILD_DIR: installs the build into a staging root
# (DESTDIR) under a prefix whose path holds a space, a dollar sign and Chinese characters,
# and checks the installed tree: exactly the files of the layout with their modes, no RPATH into the build tree, a
# valid desktop entry, AppStream description and icons, and manual pages that render and
# name every job of mxtool.
set -euo pipefail
src=$1
build=$2
for tool in desktop-file-validate appstreamcli readelf man; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: skipped"
    exit 77
  fi
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix="/opt/明心 Reader \$1"
p="$root/stage$prefix"
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$root/stage" cmake --install "$build" --prefix "$prefix" >"$root/install.log" ||
  { cat "$root/install.log"; fail "cmake --install"; }

# Exactly the files of the layout, each with its mode; shared files from the sources only.
{
  echo "755 bin/mxreader"
  echo "755 bin/mxtool"
  for module in libLinePacer.so libProseFeed.so libStepPacer.so; do
    echo "644 lib/mxreader/$module"
  done
  echo "755 libexec/mxreader/AutoPatch"
  for theme in "$src"/themes/*.sui; do echo "644 share/mxreader/themes/${theme##*/}"; done
  for page in "$src"/help/*.html; do echo "644 share/mxreader/help/${page##*/}"; done
  echo "644 share/applications/io.github.mxreader.desktop"
  echo "644 share/metainfo/io.github.mxreader.metainfo.xml"
  for size in 16 22 24 32 48 64 128 256; do
    echo "644 share/icons/hicolor/${size}x${size}/apps/mxreader.png"
  done
  echo "644 share/man/man1/mxreader.1.gz"
  echo "644 share/man/man1/mxtool.1.gz"
  echo "644 share/doc/mxreader/copyright"
  echo "644 share/doc/mxreader/changelog.Debian.gz"
  echo "644 share/lintian/overrides/mxreader"
} | LC_ALL=C sort >"$root/expected"
(cd "$p" && find . ! -type d -printf '%m %P\n') | LC_ALL=C sort >"$root/installed"
diff -u "$root/expected" "$root/installed" ||
  fail "the installed files differ from the layout (- expected, + installed)"

# The programs find their files relative to themselves: no RPATH may name the build tree.
for binary in "$p"/bin/* "$p"/libexec/mxreader/* "$p"/lib/mxreader/*; do
  paths=$(readelf -d "$binary" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  case $paths in
    '' | '$ORIGIN/../lib/mxreader') ;;
    *) fail "${binary#"$p"/} has the RPATH '$paths'" ;;
  esac
done

# The desktop entry starts the program by its name, found on PATH wherever the prefix is.
entry="$p/share/applications/io.github.mxreader.desktop"
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate has remarks: $report"
grep -qx 'Exec=mxreader' "$entry" || fail "Exec is not the program's name"
grep -qx 'Icon=mxreader' "$entry" || fail "Icon is not the themed name mxreader"
grep -qx 'Name\[zh_CN\]=明心轩阅读器' "$entry" || fail "no Chinese name"
grep -qx 'Categories=Education;.*' "$entry" || fail "the entry is not filed under Education"

# The AppStream description is valid and launches that entry.
metainfo="$p/share/metainfo/io.github.mxreader.metainfo.xml"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $report"
grep -q '<launchable type="desktop-id">io.github.mxreader.desktop</launchable>' "$metainfo" ||
  fail "the description does not launch the desktop entry"

# The icon in every hicolor size, each a PNG of its stated size.
for size in 16 22 24 32 48 64 128 256; do
  icon="$p/share/icons/hicolor/${size}x${size}/apps/mxreader.png"
  signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is no PNG"
  width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  height=$(od -An -tu1 -j20 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$icon is ${width}x${height}"
done

# Compressed files as Debian wants them: gzip without a stored name or time stamp, so the
# same sources always give the same bytes.
for gz in share/man/man1/mxreader.1.gz share/man/man1/mxtool.1.gz \
  share/doc/mxreader/changelog.Debian.gz; do
  gzip -t "$p/$gz" || fail "$gz is no gzip file"
  header=$(od -An -tu1 -j3 -N5 "$p/$gz" | tr -s ' ' | sed 's/^ //')
  [ "$header" = "0 0 0 0 0" ] || fail "$gz stores a name or time stamp (flags, mtime: $header)"
done

# The manual pages render without a warning; mxtool.1 describes every job mxtool offers.
for page in mxreader mxtool; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$p/share/man/man1/$page.1.gz" 2>&1 \
    >"$root/$page.txt") || fail "man $page: $warnings"
  [ -z "$warnings" ] || fail "man $page warns: $warnings"
  grep -q "$page - 明心轩阅读器" "$root/$page.txt" || fail "$page.1 has no Chinese NAME line"
done
jobs=$("$p/bin/mxtool" help | awk '$1 == "mxtool" { print $2 }')
[ -n "$jobs" ] || fail "mxtool help printed no job"
sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g' "$root/mxtool.txt" >"$root/mxtool.plain"
for job in $jobs; do
  grep -qE "^ {7}$job( |\$)" "$root/mxtool.plain" || fail "mxtool.1 does not describe the job $job"
done
echo "installed layout, desktop entry, description, icons and manual pages as expected"
