#!/usr/bin/env bash
# Start-up to the first painted window, whole process: from the moment the process is launched
# until its first frame has been painted, on the offscreen platform (no display needed) unless
# QT_QPA_PLATFORM says otherwise. Prints each run, then the medians of the wall time and of the
# processor time the process had used by then.
#   bench/ui/startup.sh [build dir] [file to open] [runs]
set -euo pipefail
build="${1:-build}"
file="${2:-}"
runs="${3:-11}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
for _ in $(seq "$runs"); do
  CELLORA_FIRST_FRAME=$(date +%s%N) "$build/src/cellora" ${file:+"$file"} 2>/dev/null | tee -a "$results"
done
# "first frame: 212.4 ms (processor 150.2 ms)"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "median: $(awk '{print $3}' "$results" | median) ms," \
  "processor $(awk '{print $6}' "$results" | median) ms ($runs runs, $QT_QPA_PLATFORM)"
