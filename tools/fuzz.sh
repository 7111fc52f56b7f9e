#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while over a
# copy of its seeds (the seed folders in the tree are never written).
#
#   tools/fuzz.sh [SECONDS]      default 30 seconds a target
#
# BUILD_DIR (default build-fuzz) names the build tree. Without clang it says
# so and stops with success. A crash leaves its input in
# $BUILD_DIR/fuzz/findings/<target>/ and makes the run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz.sh: clang is not installed; the libFuzzer targets are not built" >&2
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 4)
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DVOK_FUZZ=ON -DVOK_SANITIZE=ON -DVOK_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
list="$BUILD_DIR/fuzz/targets.txt"
mapfile -t lines <"$list"
targets=()
for l in "${lines[@]}"; do targets+=("${l%% *}"); done
cmake --build "$BUILD_DIR" -j "$jobs" --target "${targets[@]}"

run_one() {
  local build=$1 seconds=$2 name=$3
  shift 3
  local work="$build/fuzz/work/$name" found="$build/fuzz/findings/$name" log="$build/fuzz/$name.log"
  rm -rf "$work" && mkdir -p "$work/corpus" "$found"
  # The corpus the fuzzer grows is a copy; the seeds stay as they are.
  for s in "$@"; do
    if [ -d "$s" ]; then find "$s" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \; ; else cp "$s" "$work/corpus/"; fi
  done
  if (cd "$work" && "$build/fuzz/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -close_fd_mask=3 -artifact_prefix="$found/" corpus >"$log" 2>&1); then
    echo "fuzz: $name ok ($(grep -o 'number_of_executed_units: [0-9]*' "$log" | tail -1 | cut -d' ' -f2) runs)"
  else
    echo "fuzz: $name FAILED (log $log, input in $found)"
    tail -40 "$log" >&2
    return 1
  fi
}
export -f run_one
build=$(cd "$BUILD_DIR" && pwd)
printf '%s\n' "${lines[@]}" | xargs -P "$jobs" -I{} bash -c "run_one '$build' '$seconds' {}"
