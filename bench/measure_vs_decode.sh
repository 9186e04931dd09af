#!/usr/bin/env bash
# Measuring a song's reference pitch against the decoding it cannot avoid, side by side in one
# run: `sonavel-cli pitch` on a 4-minute 44.1 kHz stereo MP3 versus decoding, through the same
# engine, exactly the first 100 s that the measurement reads. Then the peak memory of the
# measurement on a 4-minute and a 20-minute MP3, which should be the same.
#
# Usage: bench/measure_vs_decode.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR holds sonavel-cli and the bench programs (default: build); RUNS (samples per program) defaults to 5.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
cli="$build/src/cli/sonavel-cli"
decode="$build/bench/measure_decode100"
make_song="$build/bench/measure_make_song"
for program in "$cli" "$decode" "$make_song"; do
    [[ -x "$program" ]] || { echo "missing $program: build sonavel-cli measure_decode100 measure_make_song" >&2; exit 2; }
done
command -v lame >/dev/null || { echo "lame is needed to make the MP3s (apt-get install lame)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for the memory figures (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for minutes in 4 20; do
    "$make_song" "$work/song$minutes.wav" "$minutes"
    lame --quiet -b 192 "$work/song$minutes.wav" "$work/song$minutes.mp3"
    rm "$work/song$minutes.wav"
done
song="$work/song4.mp3"

# One sample: `batch` consecutive runs of a command under /usr/bin/time; prints
# "wall cpu" in seconds per run (cpu = user + system). Batches smooth out the 10 ms
# resolution of the CPU figures.
batch=5
sample() {
    /usr/bin/time -f "%e %U %S" -o "$work/time.out" \
        bash -c 'for ((k = 0; k < $0; k++)); do "${@}" >/dev/null; done' "$batch" "$@"
    awk -v n="$batch" '{ printf "%.4f %.4f\n", $1 / n, ($2 + $3) / n }' "$work/time.out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One warm-up each, then alternate so that both see the same machine load.
"$decode" "$song" >/dev/null
"$cli" pitch "$song" >/dev/null
: >"$work/decode.times"
: >"$work/pitch.times"
for ((i = 0; i < runs; i++)); do
    sample "$decode" "$song" >>"$work/decode.times"
    sample "$cli" pitch "$song" >>"$work/pitch.times"
done
decode_wall=$(cut -d' ' -f1 "$work/decode.times" | median)
pitch_wall=$(cut -d' ' -f1 "$work/pitch.times" | median)
decode_cpu=$(cut -d' ' -f2 "$work/decode.times" | median)
pitch_cpu=$(cut -d' ' -f2 "$work/pitch.times" | median)

peak_kb() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'; }

echo "measured: $("$cli" pitch "$song")"
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; $runs samples of $batch runs, medians per run"
printf '%-30s %8s %8s\n' "" "wall s" "cpu s"
printf '%-30s %8.3f %8.3f\n' "decode first 100 s (engine)" "$decode_wall" "$decode_cpu"
printf '%-30s %8.3f %8.3f\n' "sonavel-cli pitch" "$pitch_wall" "$pitch_cpu"
awk -v pw="$pitch_wall" -v dw="$decode_wall" -v pc="$pitch_cpu" -v dc="$decode_cpu" \
    'BEGIN { printf "%-30s %8.3f %8.3f   (goal <= 1.25)\n", "ratio pitch / decode", pw / dw, pc / dc }'
echo "peak memory of sonavel-cli pitch: 4-minute MP3 $(peak_kb "$cli" pitch "$work/song4.mp3") kB," \
    "20-minute MP3 $(peak_kb "$cli" pitch "$work/song20.mp3") kB"
echo "peak memory of the decode floor:  4-minute MP3 $(peak_kb "$decode" "$work/song4.mp3") kB"
