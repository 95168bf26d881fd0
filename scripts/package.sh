#!/usr/bin/env bash
# Builds the Debian package: package.sh [BUILD_DIR]. Installs what is needed, builds
# (BUILD_DIR, default build) and makes BUILD_DIR/package/mxreader_<version>_amd64.deb with
# CPack; prints the package's path as the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
dir=${1:-build}
scripts/build.sh "$dir"
rm -f "$dir"/package/mxreader_*.deb
# The package's folders and files take their modes from the staged install: 0755 and 0644
# whatever umask the caller has.
umask 022
if ! cpack --config "$dir/CPackConfig.cmake" >"$dir/cpack.log" 2>&1; then
  cat "$dir/cpack.log" >&2
  echo "package: cpack failed" >&2
  exit 1
fi
deb=$(ls "$dir"/package/mxreader_*_amd64.deb)
echo "$PWD/$deb"
