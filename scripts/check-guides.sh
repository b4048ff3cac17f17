#!/usr/bin/env bash
# Fails, naming them, when a source file of an engine folder is missing from the folder's
# README.md (a folder without a guide of its own is listed in its parent's).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root/src"
missing=0
for dir in core format formula input tools io cli; do
  while IFS= read -r file; do
    rel="${file#"$dir"/}"
    stem="${rel%.*}"
    base="${rel##*/}"
    if ! grep -qF -e "\`$rel" -e "\`$stem.h" -e "\`$stem.cpp" -e "\`$stem\`" -e "\`$base\`" "$dir/README.md"; then
      echo "$dir/README.md does not list $rel" >&2
      missing=1
    fi
  done < <(find "$dir" \( -name '*.cpp' -o -name '*.h' \) | sort)
done
exit $missing
