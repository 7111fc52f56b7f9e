#!/bin/sh
# Formats the tracked C and C++ sources with the tree's .clang-format, or with
# --check lists the files that would change and fails when there are any.
set -e
cd "$(dirname "$0")/.."
if [ "$1" = "--check" ]; then
  # One pass over the tree: clang-format names a file that would change in a
  # "FILE:LINE:COLUMN: error: ..." line (the first place is enough) and exits
  # non-zero, and so does xargs after it.
  status=0
  out=$(git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' |
    xargs -0 clang-format --style=file --dry-run -Werror --ferror-limit=1 2>&1) || status=$?
  files=$(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9][0-9]*:[0-9][0-9]*: error: .*/\1/p' | sort -u)
  if [ -n "$files" ]; then
    printf '%s\n' "$files"
    echo "format.sh: not formatted: $(printf '%s\n' "$files" | wc -l) files (tools/format.sh formats them)" >&2
  elif [ "$status" -ne 0 ]; then
    printf '%s\n' "$out" >&2
  fi
  exit "$status"
else
  git ls-files -z '*.cpp' '*.hpp' '*.h' '*.c' | xargs -0 -P 8 -n 20 clang-format -i --style=file
fi
