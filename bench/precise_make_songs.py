#!/usr/bin/env python3
"""Writes the MIDI songs of the tuning evaluation set and a list of their true tunings.

Each song is a few bars in one of several styles (band with drums, rock, solo piano, brass
and winds, a voice-like line with vibrato, a drone under a melody, a detuned ensemble,
electronic, jazz, folk). Its tuning is set in the synthesiser: every channel gets the same channel fine tuning
(registered parameter 1, 100/8192 cent steps), so A4 sounds at the listed frequency; the
detuned ensembles spread their two halves a few cents either side of it.

Usage: precise_make_songs.py OUT_DIR COUNT SEED [LOW_HZ HIGH_HZ]
Writes OUT_DIR/songNNN.mid and prints "songNNN<TAB>style<TAB>true A4 in Hz" per song.
"""
import math
import random
import struct
import sys

TICKS = 480  # per quarter note


def var_len(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self):
        self.events = []  # (tick, order, bytes)

    def add(self, tick, data, order=1):
        self.events.append((int(tick), order, bytes(data)))

    def note(self, chan, start, length, key, velocity):
        if 0 <= key <= 127:
            self.add(start, [0x90 | chan, key, velocity])
            self.add(start + max(1, length), [0x80 | chan, key, 0], order=0)

    def encode(self):
        body = b""
        last = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            body += var_len(tick - last) + data
            last = tick
        body += b"\x00\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + body


def fine_tune_value(cents):
    return max(0, min(16383, round(8192 + cents * 8192 / 100)))


def fine_tune_cents(value):
    return (value - 8192) * 100 / 8192


def set_fine_tune(track, chan, value):
    for cc, v in ((101, 0), (100, 1), (6, value >> 7), (38, value & 0x7F), (101, 127), (100, 127)):
        track.add(0, [0xB0 | chan, cc, v], order=0)


def program(track, chan, number):
    track.add(0, [0xC0 | chan, number], order=0)


PROGRESSIONS = [
    [0, 7, 9, 5], [0, 5, 7, 5], [9, 5, 0, 7], [0, 9, 5, 7], [2, 7, 0, 0], [0, 3, 5, 7],
]
MAJOR = [0, 2, 4, 5, 7, 9, 11]


def chord_notes(root, minor):
    return [root, root + (3 if minor else 4), root + 7]


def melody(track, chan, rng, key, bars, beat, octave, velocity, step=1, legato=0.9):
    pos = 0
    degree = rng.randrange(7)
    end = bars * 4 * beat
    while pos < end:
        length = beat * rng.choice([0.5, 1, 1, 2]) * step
        degree = max(0, min(13, degree + rng.choice([-2, -1, -1, 0, 1, 1, 2])))
        key_number = key + 12 * octave + MAJOR[degree % 7] + 12 * (degree // 7)
        if rng.random() > 0.12:
            track.note(chan, pos, int(length * legato), key_number, velocity + rng.randrange(-8, 8))
        pos += int(length)


def drums(track, rng, bars, beat, busy):
    for bar in range(bars):
        for b in range(4):
            t = (bar * 4 + b) * beat
            track.note(9, t, beat // 4, 36 if b % 2 == 0 else 38, 110)
            for h in range(2 if busy else 1):
                track.note(9, t + h * beat // 2, beat // 4, 42, 80)
            if busy and rng.random() < 0.3:
                track.note(9, t + beat // 2, beat // 4, rng.choice([45, 47, 50]), 100)
        track.note(9, bar * 4 * beat, beat, 49 if bar % 4 == 0 else 51, 90)


def comp(track, chan, rng, key, bars, beat, progression, octave, velocity, pattern):
    for bar in range(bars):
        degree = progression[bar % len(progression)]
        minor = degree in (2, 4, 9)
        notes = [key + 12 * octave + n + degree for n in chord_notes(0, minor)]
        t0 = bar * 4 * beat
        if pattern == "block":
            for n in notes:
                track.note(chan, t0, 4 * beat - 20, n, velocity)
        elif pattern == "pulse":
            for b in range(4):
                for n in notes:
                    track.note(chan, t0 + b * beat, beat - 30, n, velocity)
        else:  # arpeggio
            seq = notes + [notes[0] + 12, notes[1] + 12] + notes[::-1]
            for i in range(8):
                track.note(chan, t0 + i * beat // 2, beat, seq[i % len(seq)], velocity)


def bass(track, chan, key, bars, beat, progression, octave, velocity, walking=False):
    for bar in range(bars):
        degree = progression[bar % len(progression)]
        root = key + 12 * octave + degree
        for b in range(4):
            note = root + ([0, 4, 7, 5][b] if walking else (0 if b % 2 == 0 else 7))
            track.note(chan, (bar * 4 + b) * beat, beat - 40, note, velocity)


def vibrato_line(track, chan, rng, key, bars, beat, octave, velocity):
    # Modulation wheel up: the synthesiser's vibrato.
    track.add(0, [0xB0 | chan, 1, rng.randrange(40, 90)], order=0)
    melody(track, chan, rng, key, bars, beat, octave, velocity, step=2, legato=0.97)


# Only instruments whose samples in the General MIDI font sound within about a cent of
# their nominal pitch (measured one sustained note at a time at A4 = 440, without chorus and
# reverb): several others (synth bass, church organ, pads, some strings) sit 3 to 10 cents
# off, which would blur the known tuning itself.
STYLES = {
    # name: list of (program, part) and whether drums play
    "band": ([(0, "block"), (33, "bass"), (30, "lead")], True),
    "rock": ([(29, "pulse"), (30, "lead"), (33, "bass")], True),
    "piano": ([(0, "arp"), (0, "lead"), (0, "bass")], False),
    "brass": ([(56, "lead"), (71, "arp"), (32, "bass"), (4, "block")], False),
    "voice": ([(22, "vibrato"), (4, "pad"), (25, "arp")], False),
    "drone": ([(109, "drone"), (71, "vibrato"), (0, "drone5")], False),
    "ensemble": ([(4, "detuned"), (30, "detunedlead"), (33, "bass")], True),
    "electronic": ([(33, "bass"), (30, "lead"), (4, "pulse"), (0, "pad")], True),
    "jazz": ([(32, "walk"), (4, "block"), (56, "vibrato")], True),
    "folk": ([(25, "arp"), (22, "vibrato"), (0, "lead")], False),
}


def make_song(rng, style, tuning_cents):
    parts, with_drums = STYLES[style]
    key = rng.randrange(12) + 48  # C3..B3
    beat = TICKS
    tempo = rng.randrange(80, 150)
    bars = max(4, int(28 * tempo / 60 / 4))  # about 28 seconds
    progression = rng.choice(PROGRESSIONS)
    track = Track()
    track.add(0, [0xFF, 0x51, 3] + list(int(60e6 / tempo).to_bytes(3, "big")), order=0)
    value = fine_tune_value(tuning_cents)
    chan = 0
    for prog, part in parts:
        if chan == 9:
            chan += 1
        detune = 0
        if part.startswith("detuned"):
            # Two halves of the section a few cents either side of the tuning.
            spread = rng.uniform(4, 9)
            detune = fine_tune_value(tuning_cents + spread) - value
            for offset, ch in ((detune, chan), (-detune, chan + 1)):
                program(track, ch, prog)
                set_fine_tune(track, ch, value + offset)
                if part == "detuned":
                    comp(track, ch, rng, key, bars, beat, progression, 1, 70, "block")
                else:
                    melody(track, ch, random.Random(rng.random() if ch == chan else 0), key, bars, beat, 1, 85)
            chan += 2
            continue
        program(track, chan, prog)
        set_fine_tune(track, chan, value)
        if part in ("block", "pulse", "arp", "pad"):
            octave = 1 if part != "pad" else 0
            comp(track, chan, rng, key, bars, beat, progression, octave, 75 if part != "pad" else 55,
                 "block" if part == "pad" else part)
        elif part == "bass":
            bass(track, chan, key, bars, beat, progression, -1, 95)
        elif part == "walk":
            bass(track, chan, key, bars, beat, progression, -1, 95, walking=True)
        elif part == "lead":
            melody(track, chan, rng, key, bars, beat, 2, 90)
        elif part == "vibrato":
            vibrato_line(track, chan, rng, key, bars, beat, 1 + rng.randrange(2), 95)
        elif part in ("drone", "drone5"):
            note = key - 12 + (7 if part == "drone5" else 0)
            track.note(chan, 0, bars * 4 * beat, note, 70)
        chan += 1
    if with_drums:
        drums(track, rng, bars, beat, style in ("rock", "electronic"))
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    return header + track.encode(), 440.0 * 2 ** (fine_tune_cents(value) / 1200)


def main():
    out_dir, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    low = float(sys.argv[4]) if len(sys.argv) > 4 else 424.0
    high = float(sys.argv[5]) if len(sys.argv) > 5 else 449.0
    rng = random.Random(seed)
    styles = sorted(STYLES)
    for i in range(count):
        style = styles[i % len(styles)]
        tuning = rng.uniform(low, high)
        data, true_a4 = make_song(rng, style, 1200 * math.log2(tuning / 440.0))
        name = f"song{i:03d}"
        with open(f"{out_dir}/{name}.mid", "wb") as f:
            f.write(data)
        print(f"{name}\t{style}\t{true_a4:.6f}")


if __name__ == "__main__":
    main()
