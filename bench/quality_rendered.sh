#!/usr/bin/env bash
# Retuning quality on rendered instrument music, our shifters side by side with the peers
# that are installed (rubberband R2 and R3, soundstretch). quality_make_songs.py writes a
# few General MIDI songs of different styles; FluidSynth renders each at A = 440 (the song,
# fed in as a 192 kbit/s MP3 as a user would) and retuned by the synthesiser's own tuning
# with the same timing (the truth). Every result is encoded at 192 kbit/s as the conversion
# does, decoded gaplessly and compared with the truth by quality_rendered.py: length, onset
# error, log-spectral distance (LSD) and where the error sits; the truth merely encoded gives
# the codec's floor. At the ten targets the application's own conversion (sonavel-cli, with
# whichever shifter it uses) runs too. The synthetic song of the conversion bench
# (convert_make_music) runs through the same steps. A table of the LSDs ends it.
#
# Usage: bench/quality_rendered.sh [BUILD_DIR] [SECONDS] [SEMITONES...]
#   (default: 24 s per song at -0.32, the 432 Hz target)
# QUALITY_SYNTH_EFFECTS=off renders without the synthesiser's reverb and chorus. Their fixed
# delay lines keep their resonances in place in the truth, which no shifter of the finished
# mix can reproduce. (The truth also plays every sampled note faster or slower, its recorded
# vibrato and loops included; a shifter that keeps time cannot do that either.)
set -euo pipefail
# shellcheck shell=bash
build=$(cd "${1:-build}" && pwd)
seconds=${2:-24}
shift $(($# > 2 ? 2 : $#))
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(-0.32)
here=$(cd "$(dirname "$0")" && pwd)
decode="$build/bench/convert_decode"
shifter="$build/bench/shift_file"
make_music="$build/bench/convert_make_music"
cli="$build/src/cli/sonavel-cli"
font=/usr/share/sounds/sf2/FluidR3_GM.sf2
for program in "$decode" "$shifter" "$make_music"; do
    [[ -x "$program" ]] || { echo "missing $program: build convert_decode shift_file convert_make_music" >&2; exit 2; }
done
for program in fluidsynth lame sox bc; do
    command -v "$program" >/dev/null || { echo "$program is needed (apt-get install $program)" >&2; exit 2; }
done
[[ -f "$font" ]] || { echo "$font is needed (apt-get install fluid-soundfont-gm)" >&2; exit 2; }
py=/usr/bin/python3
"$py" -c "import numpy" 2>/dev/null || { echo "python3-numpy is needed (apt-get install python3-numpy)" >&2; exit 2; }
have() { command -v "$1" >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SONAVEL_HOME="$work/home"
mkdir -p "$SONAVEL_HOME"
# The ten targets by their offset from A = 440: the real conversion runs where one matches.
declare -A target_hz=([-0.06]=174 [0.48]=285 [0.17]=396 [0.07]=417 [-0.32]=432 [0.16]=528 [0.46]=639
    [0.02]=741 [0.44]=852 [-0.44]=963)
effects=()
[[ ${QUALITY_SYNTH_EFFECTS:-on} == off ]] && effects=(-R 0 -C 0)
render() { fluidsynth -ni -q "${effects[@]}" -r 44100 -F "$2" "$font" "$1" >/dev/null 2>&1; }
# As the conversion does: 16-bit PCM to lame at 192 kbit/s, then decoded gaplessly.
encode_decode() {
    sox -q "$1" -b 16 "$1.16.wav" 2>/dev/null
    lame --quiet -b 192 "$1.16.wav" "$1.mp3" && "$decode" "$1.mp3" "$2"
}
lsds="$work/lsd.txt"

for semis in "${targets[@]}"; do
    echo "== $semis semitones, $seconds s per song =="
    mkdir -p "$work/$semis"
    dir="$work/$semis"
    songs=$("$py" "$here/quality_make_songs.py" "$dir" "$semis" "$seconds")
    # Last, convert_make_music's additive song, whose truth is synthesised shifted.
    for song in $songs synthetic; do
        if [[ $song == synthetic ]]; then
            "$make_music" "$dir/$song-440.wav" "$seconds" 1
            "$make_music" "$dir/$song-truth.wav" "$seconds" "$(echo "e(l(2) * $semis / 12)" | bc -l)"
        else
            render "$dir/$song-440.mid" "$dir/$song-440.wav"
            render "$dir/$song-shifted.mid" "$dir/$song-truth.wav"
        fi
        lame --quiet -b 192 "$dir/$song-440.wav" "$dir/$song.mp3"
        "$decode" "$dir/$song.mp3" "$dir/$song-in.wav"
        # The peers read 16-bit PCM, as a player's decoder hands it on.
        in16="$dir/$song-in16.wav"
        sox -q "$dir/$song-in.wav" -b 16 "$in16" 2>/dev/null
        encode_decode "$dir/$song-truth.wav" "$dir/$song-floor.wav"
        items=("codec-floor=$dir/$song-floor.wav")
        for kind in grain pv; do
            "$shifter" "$dir/$song-in.wav" "$dir/$song-$kind.wav" "$semis" "shifter=$kind" 2>/dev/null || continue
            encode_decode "$dir/$song-$kind.wav" "$dir/$song-$kind-dec.wav"
            items+=("ours-$kind=$dir/$song-$kind-dec.wav")
        done
        hz=${target_hz[$semis]:-}
        if [[ -n $hz && -x $cli ]]; then
            "$cli" convert --target "$hz" --force -j 1 --out "$dir/out" "$dir/$song.mp3" >/dev/null
            "$decode" "$dir/out/$hz Hz-$song.mp3" "$dir/$song-cli-dec.wav"
            items+=("sonavel=$dir/$song-cli-dec.wav")
        fi
        if have rubberband; then
            rubberband -q -p "$semis" "$in16" "$dir/$song-r2.wav" >/dev/null 2>&1
            encode_decode "$dir/$song-r2.wav" "$dir/$song-r2-dec.wav"
            items+=("rubberband-R2=$dir/$song-r2-dec.wav")
            rubberband -q --fine -p "$semis" "$in16" "$dir/$song-r3.wav" >/dev/null 2>&1
            encode_decode "$dir/$song-r3.wav" "$dir/$song-r3-dec.wav"
            items+=("rubberband-R3=$dir/$song-r3-dec.wav")
        fi
        if have soundstretch; then
            soundstretch "$in16" "$dir/$song-ss.wav" -pitch="$semis" >/dev/null 2>&1
            encode_decode "$dir/$song-ss.wav" "$dir/$song-ss-dec.wav"
            items+=("soundstretch=$dir/$song-ss-dec.wav")
        fi
        echo "-- $song"
        "$py" "$here/quality_rendered.py" compare "$dir/$song-truth.wav" "$dir/$song-in.wav" "${items[@]}" | tee "$work/out.txt"
        awk -v s="$song" -v t="$semis" 'NR > 1 { print s, t, $1, $(NF - 6) }' "$work/out.txt" >> "$lsds"
    done
    rm -rf "$dir"
done
echo "== LSD (dB) per song and shifter =="
"$py" "$here/quality_rendered.py" table "$lsds"
