#!/usr/bin/env bash
# Makes the Debian package of a build tree (cpack -G DEB) and prints its
# path. Install it with `apt-get install ./vok_*.deb`.
#
#   tools/package.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-$build/package}" && cd "${2:-$build/package}" && pwd)
command -v dpkg-shlibdeps >/dev/null || { echo "package: dpkg-dev is missing (apt-get install dpkg-dev)" >&2; exit 1; }
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
ls "$out"/vok_*.deb
