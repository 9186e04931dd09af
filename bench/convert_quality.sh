#!/usr/bin/env bash
# Conversion quality against a synthesised ground truth, side by side with the peers that
# are installed (soundstretch, sox, rubberband R2 and R3). The same music is made once at A = 440 (the song, as a
# 192 kbit/s MP3) and once with every frequency shifted by exactly -0.32 semitones and the
# same timing (the truth). Each result is decoded gaplessly and compared with the truth:
# length error, lag and onset timing error, log-spectral distance (STFT 4096, hop 1024,
# 40 Hz-16 kHz); the truth merely encoded gives the codec's floor. Then the tuning error of
# a steady tone at each of the ten targets, and full-scale samples on a loud master.
#
# Usage: bench/convert_quality.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
# shellcheck source=convert_common.sh source-path=SCRIPTDIR
source "$(dirname "$0")/convert_common.sh"

build=$(cd "${1:-build}" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
convert_find_programs "$build"
decode="$build/bench/convert_decode"
[[ -x "$decode" ]] || { echo "missing $decode: build convert_decode" >&2; exit 2; }
py=/usr/bin/python3
convert_need lame "(apt-get install lame)"
"$py" -c 'import numpy' 2>/dev/null || { echo "python3-numpy is needed (apt-get install python3-numpy)" >&2; exit 2; }

convert_make_workdir
mkdir -p "$SONAVEL_HOME"
have() { command -v "$1" >/dev/null; }
factor() { echo "e(l(2) * $1 / 12)" | bc -l; }

echo "== quality: $seconds s of music, -0.32 semitones (432 Hz target) =="
"$make_music" "$work/song.wav" "$seconds" 1
"$make_music" "$work/truth.wav" "$seconds" "$(factor -0.32)"
lame --quiet -b 192 "$work/song.wav" "$work/song.mp3"
lame --quiet -b 192 "$work/truth.wav" "$work/truth.mp3"
"$decode" "$work/truth.mp3" "$work/truth-encoded.wav"
"$decode" "$work/song.mp3" "$work/in.wav"
sox -q "$work/in.wav" -b 16 "$work/in16.wav" 2>/dev/null || "$decode" "$work/song.mp3" "$work/in16.wav"
"$cli" convert --target 432 --force -j 1 --out "$work/out" "$work/song.mp3" >/dev/null
"$decode" "$work/out/432 Hz-song.mp3" "$work/sonavel.wav"
items=("codec-floor=$work/truth-encoded.wav" "sonavel=$work/sonavel.wav")
if have soundstretch; then
    soundstretch "$work/in16.wav" "$work/ss.wav" -pitch=-0.32 >/dev/null 2>&1
    lame --quiet -b 192 "$work/ss.wav" "$work/ss.mp3" && "$decode" "$work/ss.mp3" "$work/ss-dec.wav"
    items+=("soundstretch=$work/ss-dec.wav")
fi
if have sox; then
    sox -q "$work/in16.wav" "$work/sox.wav" pitch -32
    lame --quiet -b 192 "$work/sox.wav" "$work/sox.mp3" && "$decode" "$work/sox.mp3" "$work/sox-dec.wav"
    items+=("sox=$work/sox-dec.wav")
fi
if have rubberband; then
    for engine in R2 R3; do
        flag=$([[ $engine == R3 ]] && echo --fine || echo "")
        rubberband -q $flag -p -0.32 "$work/in16.wav" "$work/rb$engine.wav" >/dev/null 2>&1
        lame --quiet -b 192 "$work/rb$engine.wav" "$work/rb$engine.mp3" && "$decode" "$work/rb$engine.mp3" "$work/rb$engine-dec.wav"
        items+=("rubberband-$engine=$work/rb$engine-dec.wav")
    done
fi
"$py" "$here/convert_quality.py" compare "$work/truth.wav" "${items[@]}"

echo "== tuning: a steady 440 Hz tone at each target =="
"$make_music" "$work/tone.wav" 12 1 tone
lame --quiet -b 192 "$work/tone.wav" "$work/tone.mp3"
"$decode" "$work/tone.mp3" "$work/tone-in.wav"
sox -q "$work/tone-in.wav" -b 16 "$work/tone16.wav" 2>/dev/null || true
for pair in 174:-0.06 285:0.48 396:0.17 417:0.07 432:-0.32 528:0.16 639:0.46 741:0.02 852:0.44 963:-0.44; do
    hz=${pair%%:*}
    semis=${pair##*:}
    nominal=$(echo "440 * $(factor "$semis")" | bc -l)
    "$cli" convert --target "$hz" --force -j 1 --out "$work/tones" "$work/tone.mp3" >/dev/null
    "$decode" "$work/tones/$hz Hz-tone.mp3" "$work/tone-$hz.wav"
    tones=("sonavel@$hz=$work/tone-$hz.wav")
    if have soundstretch && [[ -f "$work/tone16.wav" ]]; then
        soundstretch "$work/tone16.wav" "$work/tss-$hz.wav" -pitch="$semis" >/dev/null 2>&1
        tones+=("soundstretch@$hz=$work/tss-$hz.wav")
    fi
    if have sox && [[ -f "$work/tone16.wav" ]]; then
        sox -q "$work/tone16.wav" "$work/tsox-$hz.wav" pitch "$(echo "$semis * 100" | bc -l)"
        tones+=("sox@$hz=$work/tsox-$hz.wav")
    fi
    "$py" "$here/convert_quality.py" tone "$nominal" "${tones[@]}"
done

echo "== clipping: a loud master (peaks 0.999) =="
"$make_music" "$work/loud.wav" "$seconds" 1 loud
lame --quiet -b 192 "$work/loud.wav" "$work/loud.mp3"
# A stand-in lame in the application folder keeps a copy of the PCM sonavel hands the encoder.
cat > "$SONAVEL_HOME/lame" <<SCRIPT
#!/bin/sh
tee "$work/loud-sent.wav" | $(command -v lame) "\$@"
SCRIPT
chmod +x "$SONAVEL_HOME/lame"
"$cli" convert --target 432 --force -j 1 --out "$work/loudout" "$work/loud.mp3" >/dev/null
rm "$SONAVEL_HOME/lame"
"$decode" "$work/loud.mp3" "$work/loud-in.wav"
sox -q "$work/loud-in.wav" -b 16 "$work/loud16.wav" 2>/dev/null || true
clipitems=("source-decoded=$work/loud16.wav" "sonavel-pcm=$work/loud-sent.wav")
if have soundstretch; then
    soundstretch "$work/loud16.wav" "$work/loud-ss.wav" -pitch=-0.32 >/dev/null 2>&1
    clipitems+=("soundstretch=$work/loud-ss.wav")
fi
if have sox; then
    sox -q "$work/loud16.wav" "$work/loud-sox.wav" pitch -32 2>/dev/null || true
    clipitems+=("sox=$work/loud-sox.wav")
fi
"$py" "$here/convert_quality.py" clips "${clipitems[@]}"
