#!/usr/bin/env bash
# tools/fuzz.sh over the small tree beside this script: each case names the
# targets the tree has, the exit status the script must give and lines its
# log must hold. Without clang the test is skipped (exit 77).
set -uo pipefail
src=$1
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "Skipped: clang is not installed"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
before=$(find "$src/tools/fuzzcheck" | sort)
# check NAME TARGETS STATUS PATTERN...
check() {
  local name=$1 targets=$2 want=$3
  shift 3
  local out rc=0
  out=$(FUZZCHECK_TARGETS="$targets" SOURCE_DIR="$src/tools/fuzzcheck/tree" BUILD_DIR="$work/$name" FUZZ_JOBS=2 \
    "$src/tools/fuzz.sh" 2 2>&1) || rc=$?
  if [ "$rc" != "$want" ]; then
    echo "FAIL $name: exit $rc, not $want"
    failures=$((failures + 1))
  fi
  for p in "$@"; do
    if ! grep -Eq -- "$p" <<<"$out"; then
      echo "FAIL $name: no line matching: $p"
      failures=$((failures + 1))
    fi
  done
  if [ "$failures" != 0 ]; then printf '%s\n' "--- log of $name:" "$out"; fi
}
check quiet "quiet" 0 '^fuzz: quiet ok \([1-9][0-9]* runs\)$' '^fuzz: 1 of 1 targets ran, 0 did not build$'
# One target does not compile: it is named, the other still runs, and the
# run fails.
check unbuilt "quiet broken" 2 '^fuzz: broken DID NOT BUILD' '^fuzz: quiet ok \([1-9][0-9]* runs\)$' \
  '^fuzz: 1 of 2 targets ran, 1 did not build$'
# A committed seed that crashes is no chance finding.
check seed "seedcrash quiet" 2 '^fuzz: seedcrash SEED FAILED' '^fuzz: quiet ok'
# An input the run finds is reported with its count and kept.
check finding "grows" 1 '^fuzz: grows FOUND AN INPUT \([0-9]+ runs; log .*, input in .*\)$'
if ! ls "$work/finding/fuzz/findings/grows/" | grep -q '^crash-'; then
  echo "FAIL finding: no input kept in findings/grows"
  failures=$((failures + 1))
fi
# The checkout's tree is not touched.
if [ "$(find "$src/tools/fuzzcheck" | sort)" != "$before" ]; then
  echo "FAIL: the run left files in tools/fuzzcheck"
  failures=$((failures + 1))
fi
[ "$failures" = 0 ] && echo "fuzz.sh: every case passed"
exit $((failures > 0))
