#!/usr/bin/env bash
# Configures (once) and builds the release tree in build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release </dev/null
fi
cmake --build "$build" -j2 </dev/null
