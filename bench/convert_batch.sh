#!/usr/bin/env bash
# Batch conversion: 20 short songs with -j 2 against -j 1 (throughput ratio), and the peak
# memory of converting a 4-minute and a 20-minute song (it should not grow with the length).
#
# Usage: bench/convert_batch.sh [BUILD_DIR] [SONG_SECONDS]
set -euo pipefail
# shellcheck source=convert_common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/convert_common.sh"

build=${1:-build}
song_seconds=${2:-20}
convert_find_programs "$build"
convert_need lame "(apt-get install lame)"
convert_need sox "to join the long song (apt-get install sox)"
convert_need /usr/bin/time "(apt-get install time)"

convert_make_workdir
convert_make_song short "$song_seconds"
songs=()
for i in $(seq -w 1 20); do
    cp "$work/short.mp3" "$work/song$i.mp3"
    songs+=("$work/song$i.mp3")
done
for jobs in 1 2; do
    start=$(date +%s.%N)
    "$cli" convert --target 432 --force -j "$jobs" --out "$work/out$jobs" "${songs[@]}" >/dev/null
    end=$(date +%s.%N)
    wall[$jobs]=$(echo "$end - $start" | bc)
    printf -- '-j %d: %6.2f s for 20 songs of %d s\n' "$jobs" "${wall[$jobs]}" "$song_seconds"
done
printf -- '-j 2 throughput: %.2fx that of -j 1\n' "$(echo "${wall[1]} / ${wall[2]}" | bc -l)"

"$make_music" "$work/four.wav" 240
sox "$work/four.wav" "$work/four.wav" "$work/four.wav" "$work/four.wav" "$work/four.wav" "$work/twenty.wav"
for name in four twenty; do
    lame --quiet -b 192 "$work/$name.wav" "$work/$name.mp3"
    rm "$work/$name.wav"
    /usr/bin/time -v "$cli" convert --target 432 --force -j 1 --out "$work/mem" "$work/$name.mp3" \
        2> "$work/$name.time" >/dev/null
    printf '%-7s song: peak resident %s kB\n' "$name" "$(awk -F': ' '/Maximum resident/ {print $2}' "$work/$name.time")"
done
