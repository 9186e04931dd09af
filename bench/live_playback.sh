#!/bin/sh
# Live playback of the player's path on a 4-minute 44.1 kHz stereo MP3 with a -0.32
# semitone retune: CPU on SDL's dummy device, then underruns counted in what SDL's disk
# driver wrote. Runs in real time (twice 4 minutes).
# usage: bench/live_playback.sh [build-folder] [seconds]
set -eu
build=${1:-build}
seconds=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench/measure_make_song" "$dir/song.wav" 4
lame --quiet -b 192 "$dir/song.wav" "$dir/song.mp3"
echo "dummy device:"
env SDL_AUDIODRIVER=dummy "$build/bench/live_playback_cpu" "$dir/song.mp3" $seconds
echo "disk device:"
env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/heard.raw" "$build/bench/live_playback_cpu" "$dir/song.mp3" $seconds 2>/dev/null
