#!/bin/sh
# Playback CPU of the engine on SDL's dummy device (no sound card needed).
# usage: bench/playback-cpu.sh [build-folder] [seconds] [song]
set -eu
build=${1:-build}
shift || true
exec env SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} "$build/bench/engine_playback_cpu" "$@"
