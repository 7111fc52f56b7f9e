#!/usr/bin/env bash
# The installation, checked as a user would meet it: `cmake --install` of a
# build tree into a new prefix, then the installed programs run with no
# $VOKHOME: a coverage and a MERO table of the demo sample exported to VPF,
# and a DFAD file to coverages and back, byte for byte. No installed program
# may hold a path of the build tree or of the checkout.
#
#   tools/install_check.sh BUILD_DIR [PREFIX]
#
# Without PREFIX a temporary one is made and removed. With it (a package's
# /usr), nothing is installed: the programs found there are checked.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: install_check.sh BUILD_DIR [PREFIX]}" && pwd) || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
say() { echo "install_check: $*"; }
bad() { echo "install_check: FAILED: $*" >&2; fail=1; }

if [ -n "${2:-}" ]; then
  prefix=$2
else
  prefix=$work/prefix
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; exit 1; }
fi
bin=$prefix/bin
for p in plexmor quandril vokrun vmfix vmdump vokdev; do
  [ -x "$bin/$p" ] || bad "$bin/$p is not installed"
done
for p in build arf renode pntprf buildtat regionerrors dbserver vmdispatch; do
  [ -x "$prefix/lib/vok/$p" ] || bad "$prefix/lib/vok/$p is not installed"
done
[ -f "$prefix/share/vok/lib/fontindex" ] || bad "the installation files are not in $prefix/share/vok"
[ "$fail" = 0 ] || exit 1

# No path of the build tree or of the checkout in any installed program.
for f in "$bin"/* "$prefix"/lib/vok/*; do
  for tree in "$build" "$src"; do
    if strings -a "$f" | grep -qF "$tree"; then
      bad "$f holds the path $tree: $(strings -a "$f" | grep -F "$tree" | head -n 2 | tr '\n' ' ')"
    fi
  done
done

# The installed programs, with nothing of the build tree in their way.
in_dir() { local d=$1; shift; (cd "$d" && env -u VOKHOME -u VOK_IMPORT_BATCH PATH="$bin:/usr/bin:/bin" "$@"); }
run() { in_dir "$work/run" "$@"; }
mkdir -p "$work/run"
sample=$src/samples/demo.vmfix
cov=$work/run/cov
mkdir -p "$cov"
awk '{ print } /rec FNODE#=3 TNODE#=1/ {
  print "  table pat"
  print "    rec AREA=-10000 PERIMETER=400 ROADS#=1 ROADS-ID=0"
  print "    rec AREA=10000 PERIMETER=400 ROADS#=2 ROADS-ID=10" }' "$sample" >"$cov/roads.vmfix"
run vmfix build "$cov/roads.vmfix" "$cov" >/dev/null || bad "the installed vmfix cannot build the sample"
printf '%s\n' 'Projection    GEOGRAPHIC' 'Zunits        NO' 'Units         DD' 'Spheroid      CLARKE1866' \
  'Xshift        0.0000000000' 'Yshift        0.0000000000' 'Parameters' >"$cov/ws/roads/prj.adf"
out=$(run vokrun plexmor VPFEXPORT COVER "$cov/ws/roads" "$cov/vdb/lib/roads" '' '' 0 0 2>&1)
case $out in *"status: AOK"*) say "plexmor VPFEXPORT COVER: AOK" ;; *) bad "plexmor VPFEXPORT COVER: $out" ;; esac
[ -f "$cov/vdb/lib/roads/edg" ] || bad "the export wrote no edge table"
dump=$(run vokdev vpf dump "$cov/vdb/lib/roads/edg" 2>&1) || bad "vokdev vpf dump: $dump"

out=$(in_dir "$cov" vokrun plexmor VPFEXPORT MERO 'ws!VOK!CODES.LUT' "$cov/codes.lut" '' '' 1 0 2>&1)
case $out in *"status: AOK"*) say "plexmor VPFEXPORT MERO: AOK" ;; *) bad "plexmor VPFEXPORT MERO: $out" ;; esac

golden=$src/app/quandril/tests/data/golden.dfad
cp "$golden" "$work/run/in.dfad"
out=$(run vokrun quandril 2 "t:$work/run/in.dfad" "t:$work/run/ws" 2>&1)
case $out in *"status: AOK"*) say "quandril DFAD to coverages: AOK" ;; *) bad "quandril 2: $out" ;; esac
out=$(run vokrun quandril 1 "t:$work/run/ws" "t:$work/run/out.dfad" 2>&1)
case $out in *"status: AOK"*) say "quandril coverages to DFAD: AOK" ;; *) bad "quandril 1: $out" ;; esac
cmp -s "$golden" "$work/run/out.dfad" || bad "the DFAD file did not come back byte for byte"

if [ "$fail" = 0 ]; then say "the installation in $prefix works"; fi
exit "$fail"
