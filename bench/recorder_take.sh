#!/bin/sh
# Runs recorder_take on SDL's disk driver: a 1 kHz "voice" as the microphone, the song's
# output written to a file. usage: bench/recorder_take.sh BUILD_DIR [seconds]
set -eu
build=${1:-build}
seconds=${2:-10}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" "$seconds" <<'PY'
import math, struct, sys
folder, seconds = sys.argv[1], float(sys.argv[2])
n = int(44100 * (seconds + 2))
with open(folder + "/mic.raw", "wb") as f:
    f.write(b"".join(struct.pack("<ff", v, v) for v in (0.5 * math.sin(2 * math.pi * 1000 * i / 44100) for i in range(n))))
PY
sox -n -r 44100 -c 2 -b 16 "$dir/song.wav" synth "$seconds" sine 440 vol 0.5 2>/dev/null ||
  python3 -c "import wave,struct,math,sys
w=wave.open('$dir/song.wav','wb');w.setnchannels(2);w.setsampwidth(2);w.setframerate(44100)
w.writeframes(b''.join(struct.pack('<hh',int(16000*math.sin(2*math.pi*440*i/44100)),int(16000*math.sin(2*math.pi*440*i/44100))) for i in range(int(44100*$seconds))))"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/out.raw" SDL_DISKAUDIOFILEIN="$dir/mic.raw" \
  "$build/bench/recorder_take" "$dir/song.wav" "$dir" "$seconds" 2>/dev/null
