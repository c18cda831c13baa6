#!/usr/bin/env bash
# Fails when a C++ file of the tree drifts from .clang-format; scripts/check_format.sh --fix rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-19}
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  "$clang_format" -i "${files[@]}"
  exit 0
fi
if ! "$clang_format" --dry-run --Werror "${files[@]}"; then
  echo "format: the files above drift from .clang-format; run scripts/check_format.sh --fix" >&2
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
