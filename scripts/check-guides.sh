#!/usr/bin/env bash
# Fails, naming them, when a source file is missing from its folder's README.md. A folder without
# a guide of its own is listed in its parent's; one with its own guide is named in its parent's
# as `name/`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/src"
missing=0
listed() { # guide, entry names...
  local guide="$1"
  shift
  for name in "$@"; do
    if grep -qF -e "\`$name" "$guide"; then return 0; fi
  done
  return 1
}
while IFS= read -r guide; do
  dir="$(dirname "$guide")"
  while IFS= read -r file; do
    rel="${file#"$dir"/}"
    # A file under a subfolder with its own guide belongs to that guide.
    sub="${rel%%/*}"
    if [ "$sub" != "$rel" ] && [ -f "$dir/$sub/README.md" ]; then continue; fi
    stem="${rel%.*}"
    base="${rel##*/}"
    if ! listed "$guide" "$rel" "$stem.h" "$stem.cpp" "$stem\`" "$base\`" "${base%.*}.h" "${base%.*}.cpp" "${rel%/*}/${base%%_*}_*"; then
      echo "$guide does not list $rel" >&2
      missing=1
    fi
  done < <(find "$dir" \( -name '*.cpp' -o -name '*.h' \) | sort)
  while IFS= read -r subguide; do
    sub="$(basename "$(dirname "$subguide")")"
    if ! listed "$guide" "$sub/"; then
      echo "$guide does not name its folder $sub/" >&2
      missing=1
    fi
  done < <(find "$dir" -mindepth 2 -maxdepth 2 -name README.md | sort)
done < <(find . -mindepth 2 -name README.md | sed 's|^\./||' | sort)
exit $missing
