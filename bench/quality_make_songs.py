#!/usr/bin/env python3
"""Writes the General MIDI songs of the retuning quality bench, each twice: at A4 = 440 and
retuned by the synthesiser itself (every channel, drums included, gets the same channel fine
tuning, 100/8192 cent steps) with exactly the same notes and timing. Rendered by FluidSynth,
the retuned file is the truth a pitch shifter of the 440 rendering should come close to.

Styles: a piano ballad, strings over a pad, plucked guitars with bass and drums, brass and
woodwinds with vibrato, and an organ combo.

Usage: quality_make_songs.py OUT_DIR SEMITONES [SECONDS]
Writes OUT_DIR/<style>-440.mid and OUT_DIR/<style>-shifted.mid and prints the style names.
"""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from precise_make_songs import (PROGRESSIONS, TICKS, Track, drums,  # noqa: E402
                                fine_tune_value, play_part, program, set_fine_tune)

# name: tempo, whether drums play, and (program, part) per channel
STYLES = {
    "ballad": (72, False, [(0, "arp"), (0, "lead"), (0, "bass")]),
    "strings": (84, False, [(48, "block"), (89, "pad"), (40, "vibrato"), (42, "bass")]),
    "guitar": (118, True, [(24, "arp"), (25, "pulse"), (33, "bass"), (27, "lead")]),
    "winds": (96, False, [(56, "vibrato"), (73, "vibrato"), (71, "arp"), (58, "bass")]),
    "organ": (126, True, [(16, "block"), (18, "lead"), (32, "walk")]),
}


def make_song(seed, style, seconds, cents):
    tempo, with_drums, parts = STYLES[style]
    rng = random.Random(seed)
    key = rng.randrange(12) + 48
    beat = TICKS
    bars = max(2, int(seconds * tempo / 60 / 4))
    progression = rng.choice(PROGRESSIONS)
    track = Track()
    track.add(0, [0xFF, 0x51, 3] + list(int(60e6 / tempo).to_bytes(3, "big")), order=0)
    value = fine_tune_value(cents)
    chan = 0
    for prog, part in parts:
        if chan == 9:
            chan += 1
        program(track, chan, prog)
        set_fine_tune(track, chan, value)
        play_part(track, chan, rng, part, key, bars, beat, progression)
        chan += 1
    if with_drums:
        set_fine_tune(track, 9, value)
        drums(track, rng, bars, beat, style == "guitar")
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    return header + track.encode()


def main():
    out_dir, semitones = sys.argv[1], float(sys.argv[2])
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 24.0
    for i, style in enumerate(STYLES):
        for name, cents in (("440", 0.0), ("shifted", 100.0 * semitones)):
            with open(os.path.join(out_dir, f"{style}-{name}.mid"), "wb") as f:
                f.write(make_song(1000 + i, style, seconds, cents))
        print(style)


if __name__ == "__main__":
    main()
