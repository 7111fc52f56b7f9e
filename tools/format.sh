#!/bin/sh
# Formats the tracked C and C++ sources with the tree's .clang-format, or with
# --check lists the files that would change and fails when there are any.
set -e
cd "$(dirname "$0")/.."
if [ "$1" = "--check" ]; then
  git ls-files '*.cpp' '*.hpp' '*.h' '*.c' | xargs clang-format --style=file --dry-run -Werror 2>&1 | grep -o '^[^:]*:' | sort -u
  git ls-files '*.cpp' '*.hpp' '*.h' '*.c' | xargs clang-format --style=file --dry-run -Werror >/dev/null 2>&1
else
  git ls-files '*.cpp' '*.hpp' '*.h' '*.c' | xargs -P 8 -n 20 clang-format -i --style=file
fi
