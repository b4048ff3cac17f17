#!/usr/bin/env bash
# Fails, naming the files, when a source file of the engine or of its tests differs from what
# clang-format makes of it with the project's .clang-format. With --fix, formats them instead.
# The interface folders (host, grid, shell, appearance, app) are not checked yet.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
folders=(src/core src/format src/formula src/input src/tools src/io src/cli
  tests/core tests/format tests/formula tests/input tests/tools tests/io tests/cli)
mapfile -t files < <(find "${folders[@]}" -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over every file is quick; only when it fails are the files asked one by one for names.
if clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>&1; then exit 0; fi
bad=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'Not formatted (run scripts/check-format.sh --fix):\n' >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
