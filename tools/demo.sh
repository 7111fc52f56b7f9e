#!/usr/bin/env bash
# The demo: the converters' main job on the sample map (samples/map.vmfix,
# written by tools/sample_map.py).
#
#   tools/demo.sh [BUILD_DIR]
#
# 1. The sample workspace is built (vmfix) and each coverage exported to one
#    VPF database with the control file samples/ccf/export.ccf (plexmor
#    VPFEXPORT COVER); our VPF reader and, when GDAL is installed, ogrinfo
#    count the features of each feature class.
# 2. The library is imported into a second workspace (plexmor VPFIMPORT
#    COVER, samples/ccf/import.ccf), which vmdump --check checks.
# 3. One table shows the features of each class in the sample, in the VPF
#    library and back in the second workspace.
# 4. The imported coverages are drawn into BUILD_DIR/demo/map.png.
# 5. The DFAD sample (samples/dfad.vmfix) goes to a DFAD file and back
#    (quandril 1 and 2) with its feature counts.
# 6. When the shared data folder sits beside the checkout, its VPF library
#    is imported with the counts of what came in.
# The exit status is 1 when any count differs or a step fails.
set -uo pipefail
BUILD_DIR=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "demo: no build folder ${1:-build}" >&2; exit 1; }
REPO=$(cd "$(dirname "$0")/.." && pwd)
BIN=$BUILD_DIR/bin
SAMPLES=$REPO/samples
for p in vokrun vokdev vmfix vmdump plexmor quandril; do
  [ -x "$BIN/$p" ] || { echo "demo: $BIN/$p is not built" >&2; exit 1; }
done
OUT=$BUILD_DIR/demo
mkdir -p "$OUT"
work=$(mktemp -d)
[ -n "${DEMO_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
fail() { echo "demo: $*"; failed=1; }
# A program's output goes to a log; its last line is the completion status.
run() {
  local log=$1
  shift
  "$@" >"$log" 2>&1
  local rc=$?
  if [ $rc -ne 0 ] || ! tail -n 1 "$log" | grep -qx "status: AOK"; then
    fail "$* ended $(tail -n 1 "$log") (exit $rc); see below"
    tail -n 5 "$log" | sed 's/^/    /'
    return 1
  fi
}

# A coverage an import should have made; a run that ended AOK without it
# failed all the same.
made() {
  [ -d "$1" ] && return 0
  fail "no coverage $1 after the import: $(grep -v '^status' "$2" | tail -n 1)"
  return 1
}

# Counts of a workspace's features, one "COVERAGE CLASS COUNT" a line, from
# its description (vmdump): arcs, label points, polygons (without the
# universe polygon), annotation of the subclasses (names; the import also
# keeps every text in the default annotation), the default annotation
# (texts), routes and regions of each subclass.
counts() {
  "$BIN/vmdump" "$1" | awk '
    /^coverage / { cov = $2; sub(/.*\//, "", cov); table = ""; next }
    /^table / { cov = ""; next }
    cov == "" { next }
    /^  arc / { n[cov " arcs"]++ }
    /^  label / { n[cov " points"]++ }
    /^  pal / { n[cov " polygons"]++ }
    /^  anno / && !/^  anno - / { n[cov " names"]++ }
    /^  anno - / { n[cov " texts"]++ }
    /^  table rat / { table = "route." $3; next }
    /^  table regionpat / { table = "region." $3; next }
    /^  table / { table = ""; next }
    /^    rec / && table != "" { n[cov " " table]++ }
    END { for (k in n) print k, (k ~ / polygons$/ ? n[k] - 1 : n[k]) }'
}

# ---- 1. the sample, exported -------------------------------------------------
"$BIN/vmfix" build "$SAMPLES/map.vmfix" . >vmfix.log 2>&1 || { cat vmfix.log; exit 1; }
COVERS=(roads hydro bldgs names)
for c in "${COVERS[@]}"; do cp "$SAMPLES/geographic.prj" "ws/$c/prj.adf"; done
LIB=$work/vpf/sample/map
echo "== the sample map: ${COVERS[*]} (samples/map.vmfix) to the VPF library vpf/sample/map"
for c in "${COVERS[@]}"; do
  run "export_$c.log" "$BIN/vokrun" plexmor VPFEXPORT COVER "ws/$c" "$LIB/$c" '' "$SAMPLES/ccf/export.ccf" 0 0
done
echo "   vokrun plexmor VPFEXPORT COVER ws/roads vpf/sample/map/roads '' samples/ccf/export.ccf 0 0   (each)"
counts ws >in.txt

# The feature classes: coverage, class, VPF feature table, the reader's layer.
CLASSES=(
  "roads arcs line.lft line@roads(*)_line"
  "roads route.streets streets.lft streets@roads(*)_line"
  "hydro polygons area.aft area@hydro(*)_area"
  "hydro region.basins basins.aft basins@hydro(*)_area"
  "bldgs points epoint.pft epoint@bldgs(*)_point"
  "names names towns.tft,waters.tft towns@names(*)_text,waters@names(*)_text"
)
gdal=0
if command -v ogrinfo >/dev/null 2>&1; then
  ogrinfo -ro -al -so "gltp:/vrf$work/vpf/sample/map" >ogr.txt 2>ogr.err && gdal=1
  [ $gdal = 1 ] || fail "ogrinfo does not read the library: $(head -n 1 ogr.err)"
fi
# Rows of our VPF reader, features of GDAL's, of comma-separated names.
vpf_rows() {
  local total=0 t r
  for t in ${1//,/ }; do
    r=$("$BIN/vokdev" vpf dump "$LIB/$2/$t" 2>/dev/null | awk '/^rows: / { print $2; exit }')
    [ -n "$r" ] || { echo "?"; return; }
    total=$((total + r))
  done
  echo $total
}
ogr_count() {
  [ $gdal = 1 ] || { echo "-"; return; }
  local total=0 l c
  for l in ${1//,/ }; do
    c=$(awk -v want="$l" '/^Layer name: / { name = substr($0, 13) } /^Feature Count: / && name == want { print $3 }' ogr.txt)
    [ -n "$c" ] || { echo "?"; return; }
    total=$((total + c))
  done
  echo $total
}

# ---- 2. imported into a second workspace ---------------------------------------
printf 'workspace back\n' >back.vmfix
"$BIN/vmfix" build back.vmfix . >/dev/null 2>&1 || { echo "demo: cannot make the workspace back" >&2; exit 1; }
echo "== imported again into the workspace back"
for c in "${COVERS[@]}"; do
  run "import_$c.log" "$BIN/vokrun" plexmor VPFIMPORT COVER "$LIB/$c" "back/$c" "$SAMPLES/ccf/import.ccf" 0 &&
    made "back/$c" "import_$c.log"
done
echo "   vokrun plexmor VPFIMPORT COVER vpf/sample/map/roads back/roads samples/ccf/import.ccf 0   (each)"
check=$("$BIN/vmdump" back --check 2>&1)
[ $? -eq 0 ] && echo "   vmdump back --check: $check" || fail "vmdump back --check: $check"
counts back >out.txt

# ---- 3. the table ---------------------------------------------------------------
echo
printf '   %-7s %-14s %8s %8s %8s %8s\n' coverage class sample "VPF" "GDAL" back
for entry in "${CLASSES[@]}"; do
  read -r cov cls tables layers <<<"$entry"
  in=$(awk -v k="$cov $cls" '$1 " " $2 == k { print $3 }' in.txt)
  out=$(awk -v k="$cov $cls" '$1 " " $2 == k { print $3 }' out.txt)
  ours=$(vpf_rows "$tables" "$cov")
  theirs=$(ogr_count "$layers")
  mark=""
  if [ "${in:-0}" != "${out:-0}" ] || [ "${in:-0}" != "$ours" ] || { [ "$theirs" != "-" ] && [ "$theirs" != "${in:-0}" ]; }; then
    mark="  <- differs"
    failed=1
  fi
  printf '   %-7s %-14s %8s %8s %8s %8s%s\n' "$cov" "$cls" "${in:-0}" "$ours" "$theirs" "${out:-0}" "$mark"
done
[ $gdal = 1 ] || echo "   (GDAL's ogrinfo is not installed: its column is empty)"
echo "   (VPF: feature table rows, our reader; GDAL: ogrinfo's features; polygons less the universe;"
echo "    names: the annotation of every subclass)"

# ---- 4. the picture -------------------------------------------------------------
echo
if "$BIN/vokdev" draw cover back/hydro --class polys --colour 2a6fd6 --and back/roads arcs c0392b \
     --and back/bldgs labels 555555 --and back/names 'anno:-' 1a1a1a --png "$OUT/map.png" --size 1000 750 \
     >draw.log 2>&1 && [ -s "$OUT/map.png" ]; then
  echo "== the imported coverages drawn: $OUT/map.png"
  echo "   (water blue, roads red, buildings grey, names black)"
else
  fail "vokdev draw cover failed: $(grep -v '^DEV' draw.log | tail -n 2 | tr '\n' ' ')"
fi

# ---- 5. DFAD and back -----------------------------------------------------------
echo
echo "== the DFAD sample (samples/dfad.vmfix) to map.dfad and back"
"$BIN/vmfix" build "$SAMPLES/dfad.vmfix" . >vmfix.log 2>&1 || { cat vmfix.log; exit 1; }
run dfad1.log "$BIN/vokrun" quandril 1 "t:$work/dws" "t:$work/map.dfad" && echo "   vokrun quandril 1 t:dws t:map.dfad"
run dfad2.log "$BIN/vokrun" quandril 2 "t:$work/map.dfad" "t:$work/dback" && echo "   vokrun quandril 2 t:map.dfad t:dback"
# The features of each kind: rows of the feature code tables, features in
# the file.
code_rows() { "$BIN/vmdump" "$1" | awk -v t="$2" '/^table / { on = ($2 ~ t "$") ; next } on && /^  rec / { n++ } END { print n + 0 }'; }
"$BIN/vokdev" dfad dump map.dfad >dfad.txt 2>&1
printf '   %-7s %8s %8s %8s\n' kind sample file back
for k in "point XCODE L" "line ACODE L" "area PCODE P"; do
  read -r kind table pair <<<"$k"
  in=$(code_rows dws "MAP$pair.$table")
  file=$(grep -c "^feature type: [0-9] ($kind)" dfad.txt)
  out=$(code_rows dback "DS01$pair.$table")
  mark=""
  if [ "$in" != "$file" ] || [ "$in" != "$out" ]; then mark="  <- differs"; failed=1; fi
  printf '   %-7s %8s %8s %8s%s\n' "$kind" "$in" "$file" "$out" "$mark"
done
echo "   (areas with the manuscript's background, FAC 1)"

# ---- 6. the real library --------------------------------------------------------
REAL=$(cd "$REPO/.." && pwd)/shared/data/vpf/vm2alv2/texash
echo
if [ -d "$REAL" ]; then
  echo "== the library $REAL imported (tile f/j/hb/1500 where tiled)"
  printf 'workspace real\n' >real.vmfix
  "$BIN/vmfix" build real.vmfix . >/dev/null 2>&1
  imported=()
  for dir in "$REAL"/*/; do
    dir=${dir%/}
    c=$(basename "$dir")
    [ -f "$dir/fcs" ] || [ -f "$dir/fcs." ] || [ -d "$dir/f/j/hb/1500" ] || continue
    src=$dir
    [ -d "$dir/f/j/hb/1500" ] && src=$dir/f/j/hb/1500
    if run "real_$c.log" "$BIN/vokrun" plexmor VPFIMPORT COVER "$src" "real/$c" "$SAMPLES/ccf/import.ccf" 0 &&
       made "real/$c" "real_$c.log"; then
      imported+=("$c")
    fi
  done
  counts real >real.txt
  # Each primitive table's rows against what the import made of them: edges
  # to arcs, faces (less the universe face) to polygons, texts to the
  # default annotation, entity nodes to the label points of the point
  # coverage (of the coverage itself when it has no polygons).
  got() { awk -v want="$1 $2" '$1 " " $2 == want { print $3 }' real.txt; }
  rows() {
    local f=$1/$2
    [ -f "$f" ] || f=$f.
    [ -f "$f" ] || { echo 0; return; }
    "$BIN/vokdev" vpf dump "$f" 2>/dev/null | awk '/^rows: / { print $2; exit }'
  }
  printf '   %-8s %13s %13s %11s %13s\n' coverage "edg/arcs" "fac/polygons" "txt/texts" "end/points"
  for c in "${imported[@]}"; do
    src=$REAL/$c
    [ -d "$src/f/j/hb/1500" ] && src=$src/f/j/hb/1500
    faces=$(rows "$src" fac)
    [ "$faces" -gt 0 ] && faces=$((faces - 1))
    if [ -d "real/${c}pnt" ]; then points=$(got "${c}pnt" points)
    elif [ -n "$(got "$c" polygons)" ]; then points=0
    else points=$(got "$c" points); fi
    line=$(printf '   %-8s' "$c")
    mark=""
    for pair in "$(rows "$src" edg) $(got "$c" arcs)" "$faces $(got "$c" polygons)" \
                "$(rows "$src" txt) $(got "$c" texts)" "$(rows "$src" end) $points"; do
      read -r a b <<<"$pair"
      line+=$(printf ' %13s' "$a/${b:-0}")
      [ "$a" = "${b:-0}" ] || mark="  <- differs"
    done
    echo "$line$mark"
    [ -z "$mark" ] || failed=1
  done
  check=$("$BIN/vmdump" real --check 2>&1) || fail "vmdump real --check: $check"
else
  echo "== no shared data folder at $(cd "$REPO/.." && pwd)/shared: the real library's import is left out"
fi

echo
if [ $failed -ne 0 ]; then
  echo "demo: FAILED (see above)"
  exit 1
fi
echo "demo: every count agrees"
exit 0
