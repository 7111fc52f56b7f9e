#!/usr/bin/env bash
# The tests that the last ctest run in BUILD_DIR skipped, each with the
# reason it gave (GTEST_SKIP's message), from ctest's log:
#
#   tools/test_summary.sh [BUILD_DIR]
#
# Tests that need the shared data folder beside the checkout
# (../shared/data) or an outside tool skip when it is absent.
set -uo pipefail
BUILD_DIR=${1:-build}
LOG=$BUILD_DIR/Testing/Temporary/LastTest.log
[ -f "$LOG" ] || { echo "test_summary: no ctest log at $LOG" >&2; exit 1; }
awk '
  # A test block starts with "N/M Testing: NAME"; its skip message is the
  # text between "FILE:LINE: Skipped" and "[  SKIPPED ] NAME (".
  / Testing: / {
    name = $0; sub(/^.* Testing: /, "", name); sub(/  # GetParam\(\).*$/, "", name)
    reason = ""; in_reason = 0; next
  }
  /: Skipped$/ { in_reason = 1; reason = ""; next }
  in_reason && /^\[  SKIPPED \] / {
    in_reason = 0
    if (reason == "") reason = "(no reason given)"
    skipped[name] = reason
    next
  }
  in_reason { reason = reason (reason == "" ? "" : " ") $0; next }
  END {
    n = 0
    for (t in skipped) n++
    if (n == 0) { print "No test was skipped."; exit }
    printf "%d tests skipped, each with its reason:\n", n
    # Grouped by reason, the reasons and the names in order.
    m = 0
    for (t in skipped) if (!(skipped[t] in seen)) { seen[skipped[t]] = 1; reasons[++m] = skipped[t] }
    for (i = 2; i <= m; i++) for (j = i; j > 1 && reasons[j - 1] > reasons[j]; j--) { x = reasons[j]; reasons[j] = reasons[j - 1]; reasons[j - 1] = x }
    for (i = 1; i <= m; i++) {
      k = 0
      for (t in skipped) if (skipped[t] == reasons[i]) names[++k] = t
      for (a = 2; a <= k; a++) for (b = a; b > 1 && names[b - 1] > names[b]; b--) { x = names[b]; names[b] = names[b - 1]; names[b - 1] = x }
      printf "  %s (%d):\n", reasons[i], k
      for (a = 1; a <= k; a++) printf "    %s\n", names[a]
      delete names
    }
  }' "$LOG"
