#!/usr/bin/env bash
# How close the precise tuning reading and the window's candidate search come to known
# tunings, in one run over a generated evaluation set:
#   - FluidSynth-rendered songs (precise_make_songs.py: ten styles, drums, vibrato, detuned
#     ensembles, drones, a voice-like line) whose tuning is set in the synthesiser, every key
#     of every instrument moved by the font's own measured offset (precise_calibrate_font.py)
#     so that the notes sound exactly at that tuning,
#   - synthetic songs (precise_make_synthetic: harmonic chords with inharmonicity, vibrato,
#     drums, reverb, silent lead-ins, mono, 48 kHz),
# each as WAV and as a 192 kbit/s MP3, at A4 drawn between 424 and 449 Hz. Prints median,
# 95th percentile and largest error in cents and how often the 440/432/neither class of the
# true tuning comes out right, per estimator and per source; then the time of
# `sonavel-cli pitch` with and without --precise against decoding the 100 s they read.
#
# Usage: bench/precise_tuning_eval.sh [BUILD_DIR] [SONGS] [SYNTHETIC] [SEED]
#   defaults: build, 40 rendered songs, 30 synthetic songs (some 10 minutes on two cores), seed 2026.
#   Tune on one seed, report another.
#   PRECISE_KEEP=DIR keeps the generated set (and the per-file results) in DIR.
#   PRECISE_CALIBRATION=FILE keeps the font's calibration there (measured once, some minutes;
#   default: font-calibration.tsv in the work folder); PRECISE_CHECK=0 skips checking it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
songs=${2:-40}
synthetic=${3:-30}
seed=${4:-2026}
read_tool="$build/bench/precise_read"
make_synthetic="$build/bench/precise_make_synthetic"
cli="$build/src/cli/sonavel-cli"
decode="$build/bench/measure_decode100"
make_song="$build/bench/measure_make_song"
note_pitch="$build/bench/precise_note_pitch"
for program in "$read_tool" "$make_synthetic" "$cli" "$decode" "$make_song" "$note_pitch"; do
    [[ -x "$program" ]] || {
        echo "missing $program: build precise_read precise_make_synthetic precise_note_pitch sonavel-cli measure_decode100 measure_make_song" >&2
        exit 2
    }
done
for tool in fluidsynth lame python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed (scripts/install-deps.sh)" >&2; exit 2; }
done
font=""
for candidate in /usr/share/sounds/sf2/FluidR3_GM.sf2 /usr/share/sounds/sf2/TimGM6mb.sf2; do
    [[ -f "$candidate" ]] && { font=$candidate; break; }
done
[[ -n "$font" ]] || { echo "a General MIDI sound font is needed (fluid-soundfont-gm)" >&2; exit 2; }

if [[ -n "${PRECISE_KEEP:-}" ]]; then
    work=$PRECISE_KEEP
    mkdir -p "$work"
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi

# The font's own offsets per program and key (measured once), then a check that compensated
# notes land on a known tuning.
calibration=${PRECISE_CALIBRATION:-$work/font-calibration.tsv}
if [[ ! -s "$calibration" ]]; then
    echo "calibrating the sound font's instruments (once, some minutes) ..."
    python3 "$here/precise_calibrate_font.py" "$font" "$calibration.part" "$note_pitch" "$work" \
        "$(python3 "$here/precise_make_songs.py" --programs)" 36 108
    mv "$calibration.part" "$calibration"
fi
python3 "$here/precise_calibrate_font.py" --summary "$calibration"
if [[ "${PRECISE_CHECK:-1}" != 0 ]]; then
    python3 "$here/precise_calibrate_font.py" --check "$font" "$calibration" "$note_pitch" "$work" 432.0
fi

# The rendered songs: MIDI written by the script, rendered at 44.1 kHz (every third at 48 kHz).
python3 "$here/precise_make_songs.py" "$work" "$songs" "$seed" 424 449 "$calibration" >"$work/songs.tsv"
: >"$work/truth.tsv"
i=0
while IFS=$'\t' read -r name style a4; do
    rate=44100
    ((i % 3 == 2)) && rate=48000
    python3 "$here/precise_make_songs.py" --render "$font" "$work/$name.stems" "$rate" "$work/$name.wav"
    lame --quiet -b 192 "$work/$name.wav" "$work/$name.mp3"
    printf '%s\trendered-%s\t%s\n' "$work/$name.wav" "$style" "$a4" >>"$work/truth.tsv"
    printf '%s\trendered-%s\t%s\n' "$work/$name.mp3" "$style" "$a4" >>"$work/truth.tsv"
    i=$((i + 1))
done <"$work/songs.tsv"

# The synthetic songs, 30 s each.
python3 - "$synthetic" "$seed" >"$work/synthetic.tsv" <<'EOF'
import random, sys
rng = random.Random(int(sys.argv[2]) + 1)
for i in range(int(sys.argv[1])):
    print(f"syn{i:03d}\t{rng.uniform(424.0, 449.0):.6f}\t{rng.randrange(1, 1 << 30)}")
EOF
while IFS=$'\t' read -r name a4 synth_seed; do
    variant=$("$make_synthetic" "$work/$name.wav" "$a4" "$synth_seed" 30)
    lame --quiet -b 192 "$work/$name.wav" "$work/$name.mp3"
    printf '%s\tsynthetic-%s\t%s\n' "$work/$name.wav" "$variant" "$a4" >>"$work/truth.tsv"
    printf '%s\tsynthetic-%s\t%s\n' "$work/$name.mp3" "$variant" "$a4" >>"$work/truth.tsv"
done <"$work/synthetic.tsv"

cut -f1 "$work/truth.tsv" | xargs "$read_tool" >"$work/readings.tsv"
python3 "$here/precise_tuning_table.py" "$work/truth.tsv" "$work/readings.tsv"

# Time: a 4-minute 44.1 kHz stereo MP3; medians of five runs each, alternating.
"$make_song" "$work/long.wav" 4
lame --quiet -b 192 "$work/long.wav" "$work/long.mp3"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
seconds() {
    /usr/bin/time -f "%e" -o "$work/time.out" "$@" >/dev/null
    cat "$work/time.out"
}
"$decode" "$work/long.mp3" >/dev/null
: >"$work/decode.times"
: >"$work/pitch.times"
: >"$work/precise.times"
for ((k = 0; k < 5; k++)); do
    seconds "$decode" "$work/long.mp3" >>"$work/decode.times"
    seconds "$cli" pitch "$work/long.mp3" >>"$work/pitch.times"
    seconds "$cli" pitch --precise "$work/long.mp3" >>"$work/precise.times"
done
d=$(median <"$work/decode.times")
p=$(median <"$work/pitch.times")
q=$(median <"$work/precise.times")
echo
echo "time on a 4-minute MP3 (first 100 s read; load $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores):"
awk -v d="$d" -v p="$p" -v q="$q" 'BEGIN {
    printf "  decode 100 s %.3f s, pitch %.3f s (%.2fx), pitch --precise %.3f s (%.2fx; goal <= 2.5x)\n",
           d, p, p / d, q, q / d
    printf "  the precise reading adds %.3f s (goal: no more than pitch itself, %.3f s)\n", q - p, p }'
