#!/usr/bin/env bash
# One-byte damages of the sample map's coverages under the coverage export.
#
#   tools/damage_campaign.sh [BUILD_DIR] [EVERY]
#
# The sample workspace (samples/map.vmfix) is built once and each coverage
# exported undamaged with samples/ccf/export.ccf, which gives the rows of
# every table of its VPF coverage. Then every file of every coverage folder,
# the workspace's table directory and the table files it names for the
# coverage are damaged one byte at a time (the record file header's fields,
# bytes spread over the file, its last byte), each damage in a copy of its
# own, and the coverage exported again. Each run must end either
#   - AOK with no table missing and none with fewer rows than undamaged (a
#     damage that changes a value only), or
#   - ERROR or FATAL with nothing left: no VPF database, library, coverage
#     or export stage.
# Anything else (AOK with less, something left after an error, a run that
# left no status) is a finding: the line names the file, the byte, the
# value and what went wrong, and the exit status is 1.
#
# EVERY runs every EVERY-th damage of the plan only (1, the default: all of
# them, some 1,100 runs); JOBS (default: the processors) runs so many at once;
# KEEP=1 keeps the working folder of each finding, named in its line;
# VERBOSE=1 lists every run with its status, not only the findings.
set -uo pipefail
BUILD_DIR=$(cd "${1:-build}" 2>/dev/null && pwd) || { echo "damage_campaign: no build folder ${1:-build}" >&2; exit 2; }
EVERY=${2:-1}
REPO=$(cd "$(dirname "$0")/.." && pwd)
BIN=$BUILD_DIR/bin
SAMPLES=$REPO/samples
CCF=$SAMPLES/ccf/export.ccf
JOBS=${JOBS:-$(nproc)}
for p in vokrun vokdev vmfix; do
  [ -x "$BIN/$p" ] || { echo "damage_campaign: $BIN/$p is not built" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/damage-campaign-XXXXXX")
trap 'rm -rf "$work"' EXIT
COVERS=(roads hydro bldgs names)

# The rows of each VPF table of an exported coverage, one "TABLE ROWS" a line.
rows_of() {
  local f r
  for f in "$1"/*; do
    [ -f "$f" ] || continue
    r=$("$BIN/vokdev" vpf dump --header "$f" 2>/dev/null | awk '/^rows: / { print $2; exit }')
    [ -n "$r" ] && echo "$(basename "$f") $r"
  done
}

# One export of coverage $2 of the workspace in folder $1.
export_cover() {
  (cd "$1" && "$BIN/vokrun" plexmor VPFEXPORT COVER "ws/$2" "vpf/sample/map/$2" '' "$CCF" 0 0 >log 2>&1)
}

# ---- the undamaged runs ----------------------------------------------------------
mkdir -p "$work/sample"
(cd "$work/sample" && "$BIN/vmfix" build "$SAMPLES/map.vmfix" . >vmfix.log 2>&1) || {
  cat "$work/sample/vmfix.log"
  exit 2
}
for c in "${COVERS[@]}"; do cp "$SAMPLES/geographic.prj" "$work/sample/ws/$c/prj.adf"; done
for c in "${COVERS[@]}"; do
  d=$work/whole-$c
  mkdir -p "$d"
  cp -a "$work/sample/ws" "$d/ws"
  if ! export_cover "$d" "$c" || [ "$(tail -n 1 "$d/log")" != "status: AOK" ]; then
    echo "damage_campaign: the undamaged export of $c failed:"
    tail -n 5 "$d/log"
    exit 2
  fi
  rows_of "$d/vpf/sample/map/$c" >"$work/rows-$c"
done

# ---- the plan: one line "COVERAGE FILE OFFSET VALUE" for each damage -------------------
# The record file header's fields (type, kind, index offset, record count,
# generation), eight bytes spread over the file, its last byte; the values
# taken in turn from 0, 255 and the byte with its low bits turned over.
plan=$work/plan
n=0
# The files of each coverage: those of its folder, the workspace's table
# directory, where its attribute tables are found, and the table files that
# the directory names for them (each table's .dat names the data file in the
# coverage's folder).
targets() {
  local c f t
  for c in "${COVERS[@]}"; do
    for f in "$work/sample/ws/$c"/* "$work/sample/ws/mero/vok.dir"; do echo "$c $f"; done
    for t in "$work/sample/ws/mero"/vok[0-9]*.dat; do
      tr -c '[:print:]' ' ' <"$t" | grep -q "^ *$c/" || continue
      echo "$c $t"
      echo "$c ${t%.dat}.nit"
    done
  done
}
targets | while read -r c f; do
  {
    [ -f "$f" ] || continue
    size=$(stat -c %s "$f")
    [ "$size" -gt 0 ] || continue
    offs=()
    for o in 8 11 15 19 27 35 39 40 41 42 43 47; do [ "$o" -lt "$size" ] && offs+=("$o"); done
    for k in 1 2 3 4 5 6 7 8; do offs+=($((size * k / 9))); done
    offs+=($((size - 1)))
    for o in $(printf '%s\n' "${offs[@]}" | sort -nu); do
      old=$(od -An -tu1 -j "$o" -N1 "$f" | tr -d ' ')
      case $((n % 3)) in
        0) v=0 ;;
        1) v=255 ;;
        *) v=$((old ^ 0x0f)) ;;
      esac
      [ "$v" -eq "$old" ] && v=$((old ^ 0xff))
      n=$((n + 1))
      [ $((n % EVERY)) -eq 0 ] || [ "$EVERY" -eq 1 ] || continue
      echo "$c ${f#"$work/sample/ws/"} $o $v"
    done
  }
done >"$plan"

# ---- one damaged run -----------------------------------------------------------------
one() {
  local c=$1 file=$2 off=$3 val=$4
  local d name=$file
  [ "${file%%/*}" = "$c" ] || name="$file (export of $c)"
  d=$(mktemp -d "$work/run-XXXXXX")
  cp -a "$work/sample/ws" "$d/ws"
  printf "$(printf '\\%03o' "$val")" | dd of="$d/ws/$file" bs=1 seek="$off" conv=notrunc status=none
  export_cover "$d" "$c"
  local status what=""
  status=$(tail -n 1 "$d/log")
  case $status in
    "status: AOK")
      rows_of "$d/vpf/sample/map/$c" >"$d/rows"
      what=$(awk 'NR == FNR { got[$1] = $2; next }
                  !($1 in got) { printf "%s missing; ", $1; next }
                  got[$1] + 0 < $2 + 0 { printf "%s %s rows of %s; ", $1, got[$1], $2 }' "$d/rows" "$work/rows-$c")
      [ -n "$what" ] && what="AOK with less: $what"
      ;;
    "status: ERROR" | "status: FATAL")
      [ -e "$d/vpf" ] && what="${status#status: } left $(cd "$d" && find vpf -maxdepth 4 | tr '\n' ' ')"
      ;;
    *) what="no status: $(tail -n 2 "$d/log" | tr '\n' ' ')" ;;
  esac
  if [ -n "$what" ]; then
    local keep=""
    [ -n "${KEEP:-}" ] && keep=" (kept: $d)"
    echo "FINDING $name byte $off := $val: $what$keep"
    [ -n "${KEEP:-}" ] || rm -rf "$d"
  else
    echo "ok $name byte $off := $val: ${status#status: }"
    rm -rf "$d"
  fi
}
export -f one export_cover rows_of
export work BIN CCF

total=$(wc -l <"$plan")
echo "damage_campaign: $total one-byte damages of ${COVERS[*]} (samples/map.vmfix), $JOBS at once"
xargs -P "$JOBS" -L 1 bash -c 'one "$@"' _ <"$plan" >"$work/results"
if [ -n "${VERBOSE:-}" ]; then sort -k2 "$work/results"; else grep '^FINDING' "$work/results" | sort; fi
aok=$(grep -c ': AOK$' "$work/results")
failed=$(grep -c '^ok .*: \(ERROR\|FATAL\)$' "$work/results")
found=$(grep -c '^FINDING' "$work/results")
echo "damage_campaign: $total runs: $aok AOK with everything, $failed ERROR or FATAL with nothing left, $found findings"
[ "$found" -eq 0 ] && [ "$((aok + failed))" -eq "$total" ]
