# shellcheck shell=bash
# Set-up shared by the conversion benchmarks; sourced by them, not run on its own. Needs bash
# and `set -euo pipefail` in the script that sources it. Every check that fails stops the
# script with exit status 2 and a message on standard error.

# Sets `cli` and `make_music` to the sonavel-cli and convert_make_music of build folder $1.
convert_find_programs() {
    cli="$1/src/cli/sonavel-cli"
    make_music="$1/bench/convert_make_music"
    local program
    for program in "$cli" "$make_music"; do
        [[ -x "$program" ]] || { echo "missing $program: build sonavel-cli convert_make_music" >&2; exit 2; }
    done
}

# Requires program $1 (a name on PATH or a full path); $2 ends the message, e.g. how to
# install it.
convert_need() {
    command -v "$1" >/dev/null || { echo "$1 is needed $2" >&2; exit 2; }
}

# Makes the scratch folder `work`, removed when the script exits, and points SONAVEL_HOME
# into it so the runs neither read nor change the user's own settings.
convert_make_workdir() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    export SONAVEL_HOME="$work/home"
}

# Makes $work/$1.mp3: $2 seconds of convert_make_music's music as a 192 kbit/s MP3.
convert_make_song() {
    "$make_music" "$work/$1.wav" "$2"
    lame --quiet -b 192 "$work/$1.wav" "$work/$1.mp3"
    rm "$work/$1.wav"
}
