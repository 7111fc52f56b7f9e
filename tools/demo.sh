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

# The coverage ws/roads of the sample exported as a VPF database, library
# and coverage: the sample gets a projection file (geographic) and a polygon
# attribute table first, then its tables are printed.
mkdir -p cov
awk '{ print } /rec FNODE#=1 TNODE#=2/ {
  print "  table pat"
  print "    rec AREA=-10000 PERIMETER=400 ROADS#=1 ROADS-ID=0"
  print "    rec AREA=10000 PERIMETER=400 ROADS#=2 ROADS-ID=10" }' "$SAMPLE" >cov/roads.vmfix
"$BUILD_DIR/bin/vmfix" build cov/roads.vmfix cov >/dev/null || { echo "demo: cannot build the coverage" >&2; exit 1; }
printf '%s\n' 'Projection    GEOGRAPHIC' 'Zunits        NO' 'Units         DD' 'Spheroid      CLARKE1866' \
  'Xshift        0.0000000000' 'Yshift        0.0000000000' 'Parameters' >cov/ws/roads/prj.adf
echo "== vokrun plexmor VPFEXPORT COVER ws/roads cov/vdb/lib/roads '' '' 0 0"
(cd cov && "$VOKRUN" plexmor VPFEXPORT COVER ws/roads "$PWD/vdb/lib/roads" '' '' 0 0) || exit 1
for t in vdb/dht vdb/lat lib/cat lib/grt lib/lht lib/roads/edg lib/roads/fac lib/roads/rng lib/roads/area.aft \
         lib/roads/line.lft lib/roads/fcs; do
  case $t in vdb/*) path=cov/$t ;; *) path=cov/vdb/$t ;; esac
  echo
  echo "== vokdev vpf dump $path"
  "$BUILD_DIR/bin/vokdev" vpf dump "$path" || exit 1
done
exit 0
