#!/usr/bin/env bash
# The demo: runs the converter through vokrun on an invalid and on a valid
# request and shows how each ended. The valid request names a coverage that
# is not there, which the export driver turns away.
set -uo pipefail
BUILD_DIR=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "demo: no build folder ${1:-build}" >&2; exit 1; }
SAMPLE="$(cd "$(dirname "$0")/.." && pwd)/samples/demo.vmfix"
VOKRUN="$BUILD_DIR/bin/vokrun"
if [ ! -x "$VOKRUN" ]; then
  echo "demo: $VOKRUN is not built" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "== vokrun plexmor 3 1   (an action code that does not exist)"
"$VOKRUN" plexmor 3 1
echo
echo "== vokrun plexmor VPFEXPORT COVER ws/roads out/db/lib/roads '' ctl.ccf 0 0"
"$VOKRUN" plexmor VPFEXPORT COVER ws/roads out/db/lib/roads '' ctl.ccf 0 0
rc=$?
echo
if [ "$rc" -gt 2 ]; then
  echo "demo: plexmor left no status" >&2
  exit 1
fi

# The MERO table CODES.LUT of the sample, exported as one VPF table with the
# extra table of its item definitions, then printed.
mkdir -p lut && "$BUILD_DIR/bin/vmfix" build "$SAMPLE" lut >/dev/null || { echo "demo: cannot build $SAMPLE" >&2; exit 1; }
mkdir -p lut/db
echo "== vokrun plexmor VPFEXPORT MERO 'ws!VOK!CODES.LUT' lut/db/codes.lut '' '' 1 0"
(cd lut && "$VOKRUN" plexmor VPFEXPORT MERO 'ws!VOK!CODES.LUT' "$PWD/db/codes.lut" '' '' 1 0) || exit 1
echo
echo "== vokdev vpf dump lut/db/codes.lut"
"$BUILD_DIR/bin/vokdev" vpf dump lut/db/codes.lut || exit 1
exit 0
