#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each target's seeds once
# and then runs it for a while over a copy of its seeds (the seed folders in
# the tree are never written). The targets run side by side, as many at once
# as the machine has processors (FUZZ_JOBS overrides).
#
#   tools/fuzz.sh [SECONDS]      default 30 seconds a target
#
# BUILD_DIR (default build-fuzz) names the build tree, SOURCE_DIR (default
# this checkout) the tree it is built from. Each target's line in the log
# names it with the number of inputs it executed.
#
# Exit status:
#   0  every target built, replayed its seeds and ran without a finding
#   1  a run found an input that crashes a target (the input is kept in
#      $BUILD_DIR/fuzz/findings/<target>/): found by chance, it is reported
#   2  a target did not build, a committed seed does not replay clean, or
#      the tree does not configure; also, under CI=true, clang is missing
#
# Without clang, outside CI, it says so and stops with success.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
SOURCE_DIR=$(cd "${SOURCE_DIR:-$here}" && pwd)
# A relative BUILD_DIR lies in this checkout.
cd "$here"
seconds=${1:-30}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz.sh: clang is not installed; the libFuzzer targets are not built" >&2
  [ "${CI:-}" = true ] && exit 2
  exit 0
fi
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 4)}
mkdir -p "$BUILD_DIR"
build=$(cd "$BUILD_DIR" && pwd)
if ! CC=clang CXX=clang++ cmake -S "$SOURCE_DIR" -B "$build" -G Ninja -DVOK_FUZZ=ON -DVOK_SANITIZE=ON \
  -DVOK_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  echo "fuzz: the tree does not configure with clang" >&2
  exit 2
fi
list="$build/fuzz/targets.txt"
if [ ! -f "$list" ]; then
  echo "fuzz: the configured tree lists no fuzz targets ($list)" >&2
  exit 2
fi
mapfile -t lines <"$list"
if [ ${#lines[@]} -eq 0 ]; then
  echo "fuzz: the tree names no fuzz target" >&2
  exit 2
fi
targets=()
for l in "${lines[@]}"; do targets+=("${l%% *}"); done
# Every target that can be built is built (-k 0), so one that does not
# compile leaves the others to run; it is named and the run fails.
build_rc=0
cmake --build "$build" -j "$jobs" --target "${targets[@]}" -- -k 0 >"$build/fuzz/build.log" 2>&1 || build_rc=$?
# A target is built when nothing of it is left to do (a dry run of the
# build tool); an executable left from an earlier build does not count.
unbuilt=()
runnable=()
for l in "${lines[@]}"; do
  t=${l%% *}
  if [ "$build_rc" = 0 ] || ninja -C "$build" -n "$t" 2>/dev/null | grep -q '^ninja: no work to do'; then
    runnable+=("$l")
  else
    unbuilt+=("$t")
  fi
done
if [ "$build_rc" != 0 ]; then
  grep -E "error|FAILED" "$build/fuzz/build.log" | head -40 >&2 || true
fi
for t in "${unbuilt[@]}"; do echo "fuzz: $t DID NOT BUILD (log $build/fuzz/build.log)"; done
# A failed build leaves at least one target unbuilt; should it not, the run
# fails all the same.
if [ "$build_rc" != 0 ] && [ ${#unbuilt[@]} -eq 0 ]; then
  echo "fuzz: the build failed (log $build/fuzz/build.log)"
  unbuilt=(all)
fi

# 0: clean; 1: a finding of the run; 2: a seed does not replay clean.
run_one() {
  local build=$1 seconds=$2 name=$3
  shift 3
  local work="$build/fuzz/work/$name" found="$build/fuzz/findings/$name" log="$build/fuzz/$name.log"
  rm -rf "$work" && mkdir -p "$work/corpus" "$found"
  # The corpus the fuzzer grows is a copy; the seeds stay as they are.
  for s in "$@"; do
    if [ -d "$s" ]; then find "$s" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \; ; else cp "$s" "$work/corpus/"; fi
  done
  local seeds=()
  mapfile -t seeds < <(find "$work/corpus" -maxdepth 1 -type f | sort)
  # Each committed seed once, three times over (a reader's state may carry
  # from one input to the next): a seed that fails is no chance finding.
  if ! (cd "$work" && "$build/fuzz/$name" -runs=3 -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 \
        -artifact_prefix="$found/" "${seeds[@]}" >"$log" 2>&1); then
    echo "fuzz: $name SEED FAILED (log $log names the seed)"
    tail -40 "$log" >&2
    return 2
  fi
  local runs
  if (cd "$work" && "$build/fuzz/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -close_fd_mask=3 -artifact_prefix="$found/" corpus >"$log" 2>&1); then
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    echo "fuzz: $name ok (${runs:-0} runs)"
  else
    runs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    echo "fuzz: $name FOUND AN INPUT (${runs:-?} runs; log $log, input in $found)"
    tail -40 "$log" >&2
    return 1
  fi
}
export -f run_one
status="$build/fuzz/status"
rm -rf "$status" && mkdir -p "$status"
if [ ${#runnable[@]} -gt 0 ]; then
  # Each target leaves its status in a file of its own: xargs says only
  # whether some command failed.
  printf '%s\n' "${runnable[@]}" |
    xargs -P "$jobs" -I{} bash -c "set -- {}; rc=0; run_one '$build' '$seconds' \"\$@\" || rc=\$?; echo \$rc >'$status'/\$1" ||
    true
fi
rc=0
for l in "${runnable[@]}"; do
  t=${l%% *}
  s=$(cat "$status/$t" 2>/dev/null || echo 2)
  [ "$s" -gt "$rc" ] && rc=$s
done
echo "fuzz: ${#runnable[@]} of ${#lines[@]} targets ran, ${#unbuilt[@]} did not build"
[ ${#unbuilt[@]} -gt 0 ] && rc=2
exit "$rc"
