#!/usr/bin/env bash
# The tests that the last ctest run in BUILD_DIR skipped, each with the
# reason it gave (GTEST_SKIP's message, or a script's "NAME: skipped: WHY"
# line), then the end of each failed test's output, from ctest's log:
#
#   tools/test_summary.sh [BUILD_DIR]
#
# Tests that need the shared data folder beside the checkout
# (../shared/data) or an outside tool skip when it is absent.
set -uo pipefail
BUILD_DIR=${1:-build}
LOG=$BUILD_DIR/Testing/Temporary/LastTest.log
[ -f "$LOG" ] || { echo "test_summary: no ctest log at $LOG" >&2; exit 1; }
awk -v KEEP=25 '
  # A test block starts with "N/M Testing: NAME"; its skip message is the
  # text between "FILE:LINE: Skipped" and "[  SKIPPED ] NAME (".
  / Testing: / {
    name = $0; sub(/^.* Testing: /, "", name); sub(/  # GetParam\(\).*$/, "", name)
    reason = ""; in_reason = 0; in_output = 0; nout = 0; status_next = 0; next
  }
  /^Output:$/ { in_output = 1; next }
  in_output && /^<end of output>$/ { in_output = 0; status_next = 1; next }
  in_output && /^-+$/ && nout == 0 { next }
  in_output && /^[a-z_]+: skipped: / {
    r = $0; sub(/^[a-z_]+: skipped: /, "", r); skipped[name] = r
  }
  in_output { out[++nout % KEEP] = $0 }
  status_next && /^Test / && !/^Test time/ {
    status_next = 0
    if ($0 != "Test Passed." && !(name in skipped) && nfailed < 5) {
      failed[++nfailed] = name
      first = nout > KEEP ? nout - KEEP + 1 : 1
      text = ""
      for (i = first; i <= nout; i++) text = text "    " out[i % KEEP] "\n"
      failed_out[nfailed] = text
    }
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
    if (n == 0) print "No test was skipped."
    else report_skips()
    # Why a test failed is said at the end of its output; CI shows the end
    # of the run, so it is repeated here.
    for (i = 1; i <= nfailed; i++) printf "%s failed; the end of its output:\n%s", failed[i], failed_out[i]
  }
  function report_skips(   n, t, m, i, j, x, k, a, b) {
    n = 0
    for (t in skipped) n++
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
