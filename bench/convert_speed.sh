#!/usr/bin/env bash
# Conversion speed side by side in one run: `sonavel-cli convert` (-0.32 semitones, the 432 Hz
# target) on a 4-minute 44.1 kHz stereo 192 kbit/s MP3 against the floor of decoding and
# re-encoding it unshifted (lame --decode | lame -b 192), and against soundstretch and sox
# piped into lame when they are installed. Prints the median wall time of each and its ratio
# to the floor.
#
# Usage: bench/convert_speed.sh [BUILD_DIR] [RUNS] [SECONDS]
set -euo pipefail
# shellcheck source=convert_common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/convert_common.sh"

build=${1:-build}
runs=${2:-5}
seconds=${3:-240}
convert_find_programs "$build"
convert_need lame "(apt-get install lame)"

convert_make_workdir
convert_make_song song "$seconds"

declare -A tools=(
    [floor]="lame --quiet --decode '$work/song.mp3' - | lame --quiet -b 192 - '$work/floor.mp3'"
    [sonavel]="'$cli' convert --target 432 --force -j 1 --out '$work/out' '$work/song.mp3' >/dev/null"
)
order=(floor sonavel)
if command -v soundstretch >/dev/null; then
    tools[soundstretch]="lame --quiet --decode '$work/song.mp3' - | soundstretch stdin stdout -pitch=-0.32 2>/dev/null | lame --quiet -b 192 - '$work/ss.mp3'"
    order+=(soundstretch)
fi
if command -v sox >/dev/null; then
    tools[sox]="lame --quiet --decode '$work/song.mp3' - | sox -q -t wav - -t wav - pitch -32 | lame --quiet -b 192 - '$work/sox.mp3'"
    order+=(sox)
fi

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
declare -A times
for ((r = 0; r < runs; r++)); do
    for tool in "${order[@]}"; do # interleaved, so every tool sees the same machine load
        start=$(date +%s.%N)
        bash -c "${tools[$tool]}"
        end=$(date +%s.%N)
        times[$tool]+="$(echo "$end - $start" | bc) "
    done
done
floor=$(echo ${times[floor]} | tr ' ' '\n' | median)
printf '%-14s %8s %7s   (median of %d runs, %s s of music)\n' tool wall ratio "$runs" "$seconds"
for tool in "${order[@]}"; do
    m=$(echo ${times[$tool]} | tr ' ' '\n' | median)
    printf '%-14s %7.2fs %6.2fx\n' "$tool" "$m" "$(echo "$m / $floor" | bc -l)"
done
