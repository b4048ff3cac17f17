#!/usr/bin/env bash
# Fuzzing the readers of outside input with libFuzzer, under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang 19 from Debian's packages, installed by setup.sh --fuzz).
#
#   scripts/fuzz.sh --list            names the targets (fuzz/NAME.cpp)
#   scripts/fuzz.sh TARGET SECONDS    builds every target in build-fuzz/ (once; later calls only
#                                     rebuild what changed) and runs TARGET for that long
#
# The corpus starts from seeds made out of the test fixtures and the tests' own tables
# (fuzz/make_seeds.py), plus every input kept under tests/fixtures/fuzz/TARGET/, and grows in
# build-fuzz/corpus/TARGET/. A finding (a crash, a sanitizer report, a broken check, a leak, a
# hang past 60 s or more than 2 GiB of memory) ends the run with a non-zero exit and leaves the
# input that shows it in fuzz/findings/TARGET/. Once it is mended, keep that input in
# tests/fixtures/fuzz/TARGET/: the suite runs every kept input through its target again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"

targets() {
  for f in "$root"/fuzz/*.cpp; do basename "$f" .cpp; done
}

if [ "${1:-}" = "--list" ]; then
  targets
  exit 0
fi
if [ $# -ne 2 ] || ! [[ "$2" =~ ^[0-9]+$ ]] || [ ! -f "$root/fuzz/$1.cpp" ]; then
  echo "usage: scripts/fuzz.sh --list | scripts/fuzz.sh TARGET SECONDS" >&2
  echo "targets: $(targets | tr '\n' ' ')" >&2
  exit 2
fi
target="$1"
seconds="$2"

"$root/scripts/setup.sh" --fuzz
if [ ! -f "$build/build.ninja" ]; then
  flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
  flags+=" -fsanitize-ignorelist=$root/fuzz/ubsan-ignorelist.txt"
  CXX=clang++-19 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS="$flags" \
    -DCELLORA_FUZZ=ON -DCELLORA_TESTS=OFF -DCELLORA_BENCH=OFF -DCELLORA_DESKTOP=OFF </dev/null
fi
cmake --build "$build" -j2 </dev/null

seeds="$build/seeds"
if [ ! -d "$seeds" ]; then
  # The seeds are made with the fuzz build's own cellora-cli; its leak report is not wanted here.
  ASAN_OPTIONS=detect_leaks=0 python3 "$root/fuzz/make_seeds.py" "$root" "$build/src/cellora-cli" \
    "$seeds.new" </dev/null
  mv "$seeds.new" "$seeds"
fi
corpus="$build/corpus/$target"
findings="$root/fuzz/findings/$target"
kept="$root/tests/fixtures/fuzz/$target"
mkdir -p "$corpus" "$findings" "$seeds/$target"
dirs=("$corpus" "$seeds/$target")
[ -d "$kept" ] && dirs+=("$kept")

echo "Fuzzing $target for $seconds s; findings go to fuzz/findings/$target/"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
symbolizer="$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
status=0
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "${dirs[@]}" </dev/null || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz_$target found a fault; the input that shows it:" >&2
  ls -t "$findings" | head -n 3 | sed "s|^|  $findings/|" >&2
  echo "replay: $build/fuzz/fuzz_$target FILE" >&2
fi
exit "$status"
