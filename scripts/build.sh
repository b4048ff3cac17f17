#!/usr/bin/env bash
# Configures (once) and builds the release tree in build/, or with --sanitize the tree in
# build-asan/: the same program and tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# optimised lightly (-O1) so that reports keep their line numbers and the suite stays quick.
# CELLORA_DESKTOP=OFF (or ON) given to the sanitized build leaves the desktop program and its
# tests out of it (or puts them back): the engine, cellora-cli and their tests always stay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--sanitize" ]; then
  build="$root/build-asan"
  sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
  config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1"
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers"
    -DCELLORA_BENCH=OFF -DCELLORA_DESKTOP="${CELLORA_DESKTOP:-ON}")
else
  build="$root/build"
  config=(-DCMAKE_BUILD_TYPE=Release)
fi
if [ ! -f "$build/build.ninja" ] || { [ "${1:-}" = "--sanitize" ] && [ -n "${CELLORA_DESKTOP:-}" ]; }; then
  cmake -S "$root" -B "$build" -G Ninja "${config[@]}" </dev/null
fi
cmake --build "$build" -j2 </dev/null
