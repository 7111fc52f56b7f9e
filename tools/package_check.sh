#!/usr/bin/env bash
# The Debian package of a build tree, checked without installing it: made by
# tools/package.sh, its control fields read (dpkg -I: the libraries it links
# are declared), its files unpacked into a temporary root and the programs
# there run through tools/install_check.sh.
#
#   tools/package_check.sh BUILD_DIR
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: package_check.sh BUILD_DIR}" && pwd) || exit 1
# The suite skips the check (exit 77) where the build is not one to package.
if [ -n "${VOK_PACKAGE_CHECK_SKIP:-}" ]; then
  echo "package_check: skipped: $VOK_PACKAGE_CHECK_SKIP"
  exit 77
fi
if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "package_check: dpkg-dev is not installed; the package is not checked"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
deb=$("$src/tools/package.sh" "$build" "$work/out") || { df -h "$work" >&2; exit 1; }
# cpack's own copy of the files is not needed once the package is made.
rm -rf "$work/out/_CPack_Packages"

info=$(dpkg -I "$deb") || exit 1
fail=0
for field in "Package: vok" "Depends:"; do
  grep -q "^ $field" <<<"$info" || { echo "package_check: FAILED: no '$field' in $deb" >&2; fail=1; }
done
# The libraries the programs link from Debian, as dpkg-shlibdeps declares them.
for lib in libc6 libstdc++6 libsqlite3 libfreetype6 libpng16 libjpeg; do
  grep -q "^ Depends:.*$lib" <<<"$info" || { echo "package_check: FAILED: Depends names no $lib" >&2; fail=1; }
done
dpkg-deb -x "$deb" "$work/root" || { df -h "$work" >&2; exit 1; }
"$src/tools/install_check.sh" "$build" "$work/root/usr" || fail=1
[ "$fail" = 0 ] && echo "package_check: $(basename "$deb") declares its dependencies and its programs work"
exit "$fail"
