#!/bin/sh
# The SHA-256 of every file that the export writes for the sample library,
# for a generated grid of 100,000 arcs and for 10,000 routes, one line a
# file, sorted by path (a database header table without its last 20 bytes:
# the edition date, the time of the export). Run it with the programs of two builds and compare:
#
#   export_hashes.sh BENCH BIN_DIR > hashes.txt
#
# BENCH is a build's plexmor_export_benchmark, BIN_DIR the bin directory of
# the build whose plexmor, vokrun and topology programs do the work (they
# may be an older build's, to compare its output with this one's).
set -eu
if [ $# -ne 2 ]; then
  echo "usage: $0 BENCH BIN_DIR" >&2
  exit 2
fi
bench=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/plx-hashes-XXXXXX")
trap 'rm -rf "$work"' EXIT
PLX_BIN_DIR=$bin "$bench" --outputs="$work" >"$work/run.log" 2>&1 || {
  cat "$work/run.log" >&2
  exit 1
}
cd "$work/out"
find . -type f | LC_ALL=C sort | while read -r f; do
  case $f in
  */dht) echo "$(head -c -20 "$f" | sha256sum | cut -d' ' -f1)  $f (edition date left out)" ;;
  *) sha256sum "$f" ;;
  esac
done
