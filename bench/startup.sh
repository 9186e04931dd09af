#!/usr/bin/env bash
# Start-up time of the desktop program: from launch to the idle main window and straight out
# again (--quit-when-idle), offscreen, over several runs. Prints each run and the median.
# usage: bench/startup.sh [build-folder] [runs] [program options...]   (defaults: build, 10)
#   e.g. bench/startup.sh build 10 --console   times the full console
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
runs="${2:-10}"
options=("${@:3}")
program="$build/src/ui/sonavel"
[ -x "$program" ] || { echo "startup: $program not found; build the 'sonavel' target first" >&2; exit 1; }
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export SONAVEL_HOME="$home" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

# The first launch seeds the application folder (copies the healing tones); time it apart.
t0=$(date +%s%N)
"$program" "${options[@]}" --quit-when-idle 2>/dev/null
t1=$(date +%s%N)
echo "first launch (seeding the application folder): $(( (t1 - t0) / 1000000 )) ms"

times=()
for ((i = 1; i <= runs; i++)); do
  t0=$(date +%s%N)
  "$program" "${options[@]}" --quit-when-idle 2>/dev/null
  t1=$(date +%s%N)
  ms=$(( (t1 - t0) / 1000000 ))
  times+=("$ms")
  echo "run $i: $ms ms"
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : int((a[NR/2] + a[NR/2+1]) / 2)}')
echo "median launch-to-idle-and-exit over $runs runs: $median ms"
