#!/usr/bin/env python3
"""Writes the MIDI songs of the tuning evaluation set and a list of their true tunings.

Each song is a few bars in one of several styles (band with drums, rock, solo piano, brass
and winds, a voice-like line with vibrato, a drone under a melody, a detuned ensemble,
electronic, jazz, folk). Its tuning is set in the synthesiser: every channel gets the same channel fine tuning
(registered parameter 1, 100/8192 cent steps), so A4 sounds at the listed frequency; the
detuned ensembles spread their two halves a few cents either side of it.

The sound font's samples are themselves a few cents off their nominal pitch, differently per
instrument and key range. Given the font's calibration (precise_calibrate_font.py), every
key of every pitched channel is instead moved by its own tuning (see stems), so that every note
sounds at the listed tuning within 0.05 cents and not a few cents beside it.

Usage: precise_make_songs.py OUT_DIR COUNT SEED [LOW_HZ HIGH_HZ [CALIBRATION.tsv]]
Writes OUT_DIR/songNNN.mid (with a calibration: the stems OUT_DIR/songNNN.stemK.mid and their
list OUT_DIR/songNNN.stems) and prints "songNNN<TAB>style<TAB>true A4 in Hz" per song.
       precise_make_songs.py --render FONT SONG.stems RATE OUT.wav
renders a calibrated song's stems and mixes them.
       precise_make_songs.py --programs
prints the programs the styles use (comma-separated), to calibrate.
"""
import math
import os
import random
import struct
import subprocess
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


# A sampled note's pitch drifts a little as it sounds (a piano's by a cent or two over its
# first second, a distortion guitar's further), so a note sounds at the pitch of the part of it
# that is heard: the font is measured from just after the attack over each of these windows
# (seconds), and a note of any length takes the offset over its own length, read between them.
WINDOWS = [0.1, 0.15, 0.2, 0.3, 0.4, 0.5, 0.65, 0.8, 1.0, 1.3, 1.6, 2.0, 3.0, 6.0]


def offset_over(offsets, seconds):
    """The key's offset (cents, one per window) for a note heard `seconds` long: linear in the
    logarithm of the length between the two nearest windows, the first or last outside them."""
    seconds = min(max(seconds, WINDOWS[0]), WINDOWS[-1])
    upper = next(i for i, w in enumerate(WINDOWS) if w >= seconds)
    if WINDOWS[upper] == seconds:
        return offsets[upper]
    lower = upper - 1
    t = math.log(seconds / WINDOWS[lower]) / math.log(WINDOWS[upper] / WINDOWS[lower])
    return offsets[lower] + t * (offsets[upper] - offsets[lower])


def read_calibration(path):
    """{program: {key: [cents the key sounds above equal temperament at A4 = 440, per window]}}"""
    table = {}
    for line in open(path):
        fields = line.rstrip("\n").split("\t")
        if len(fields) != 2 + len(WINDOWS) + 4:
            sys.exit(f"{path} was measured over other windows: delete it to measure the font again")
        table.setdefault(int(fields[0]), {})[int(fields[1])] = [float(v) for v in fields[2:2 + len(WINDOWS)]]
    return table


def split_by_length(track, channels):
    """Moves each pitched channel's notes onto one channel per note length (each its own key
    tuning later), copying the channel's settings. Returns the new track and
    {channel: (program, cents, vibrato?, note length in seconds)}."""
    seconds_per_tick = 0.5 / TICKS
    for _, _, data in track.events:
        if data[:3] == bytes([0xFF, 0x51, 3]):
            seconds_per_tick = int.from_bytes(data[3:6], "big") / 1e6 / TICKS
    ordered = sorted(track.events, key=lambda e: (e[0], e[1]))
    open_notes = {}
    length_of = {}  # index of a note-on in `ordered` -> its length in ticks
    off_of = {}  # index of a note-off -> index of its note-on
    for i, (tick, _, data) in enumerate(ordered):
        kind, chan = data[0] & 0xF0, data[0] & 0x0F
        if len(data) != 3 or kind not in (0x80, 0x90) or chan not in channels:
            continue
        if kind == 0x90 and data[2] > 0:
            open_notes.setdefault((chan, data[1]), []).append((i, tick))
        elif open_notes.get((chan, data[1])):
            on, start = open_notes[(chan, data[1])].pop(0)
            length_of[on] = tick - start
            off_of[i] = on
    wanted = sorted({(ordered[i][2][0] & 0x0F, length) for i, length in length_of.items()})
    free = [c for c in range(16) if c != 9]
    new_channel = {}
    for chan, length in wanted:
        if free:
            new_channel[(chan, length)] = free.pop(0)
    for chan, length in wanted:  # out of channels: the nearest length of the same channel
        if (chan, length) not in new_channel:
            nearest = min((c for (ch, c) in new_channel if ch == chan), key=lambda c: abs(c - length))
            new_channel[(chan, length)] = new_channel[(chan, nearest)]
    out = Track()
    for i, (tick, order, data) in enumerate(ordered):
        chan = data[0] & 0x0F
        if data[0] >= 0xF0 or chan not in channels:
            out.add(tick, data, order)
        elif i in length_of or i in off_of:
            target = new_channel[(chan, length_of[off_of.get(i, i)])]
            out.add(tick, [data[0] & 0xF0 | target] + list(data[1:]), order)
        else:  # a channel setting: on every channel the notes moved to
            for target in sorted({new_channel[k] for k in new_channel if k[0] == chan}):
                out.add(tick, [data[0] & 0xF0 | target] + list(data[1:]), order)
    moved = {}
    for (chan, length), target in new_channel.items():
        moved.setdefault(target, channels[chan] + (length * seconds_per_tick,))
    return out, moved


# FluidSynth turns a voice's pitch into a frequency through a table of whole cents, so any
# tuning it is given (channel fine tuning, a key tuning, a pitch bend) sounds rounded down to a
# whole cent, and a note with vibrato sounds half a cent flat on average. Whole cents are set
# per key; what is left below a cent is made by rendering at a slightly different sample rate
# and reading the result at the nominal one: each note goes to the one of these stems whose
# shift comes nearest to its own remainder, so every note lands within 0.05 cents.
STEM_SHIFTS = [-0.45 + 0.1 * i for i in range(10)]
VIBRATO_FLAT_CENTS = 0.5
# A hair above the whole cent, so that rounding down keeps it.
WHOLE_CENT_MARGIN = 0.003


def key_tuning(chan, whole_cents):
    """MIDI Tuning Standard note tuning change (tuning program `chan`) moving each key by its
    whole number of cents, and the registered parameter that selects it on channel `chan`."""
    data = [0x7F, 0x7F, 0x08, 0x02, chan, len(whole_cents)]
    for key, cents in sorted(whole_cents.items()):
        total = key * 100 + cents + WHOLE_CENT_MARGIN
        semitone = math.floor(total / 100)
        fraction = math.floor((total - semitone * 100) / 100 * 16384 + 1)
        data += [key, semitone, fraction >> 7, fraction & 0x7F]
    data.append(0xF7)
    events = [[0xF0] + list(var_len(len(data))) + data]
    events += [[0xB0 | chan, cc, v] for cc, v in ((101, 0), (100, 3), (6, chan), (101, 127), (100, 127))]
    return events


def stems(track, channels, calibration):
    """Splits a song into stems that each sound exactly at their notes' tuning when rendered at
    44100 * 2^(-shift / 1200) Hz (48000 alike) and read at the nominal rate.
    `channels`: {channel: (program, cents from 440 it should sound at, vibrato?)}.
    Returns [(shift in cents, MIDI bytes)] for the stems that have notes."""
    track, channels = split_by_length(track, channels)

    def is_rpn(data):
        return len(data) == 3 and data[0] & 0xF0 == 0xB0 and data[1] in (101, 100, 6, 38)

    def note_of(data):
        kind = data[0] & 0xF0
        if len(data) == 3 and kind in (0x80, 0x90) and (data[0] & 0x0F) != 9:
            return data[0] & 0x0F, data[1]
        return None

    placement = {}  # (channel, key) -> (stem, whole cents)
    for _, _, data in track.events:
        note = note_of(data)
        if note is None or note in placement:
            continue
        chan, key = note
        prog, cents, vibrato, seconds = channels[chan]
        offsets = calibration.get(prog, {}).get(key)
        offset = offset_over(offsets, seconds) if offsets else 0.0
        wanted = cents - offset + (VIBRATO_FLAT_CENTS if vibrato else 0.0)
        remainder = wanted - round(wanted)
        stem = min(range(len(STEM_SHIFTS)), key=lambda i: abs(STEM_SHIFTS[i] - remainder))
        placement[note] = (stem, round(wanted - STEM_SHIFTS[stem]))
    drum_stem = len(STEM_SHIFTS) // 2
    out = []
    for stem, shift in enumerate(STEM_SHIFTS):
        part = Track()
        keys = {}
        for (chan, key), (where, whole) in placement.items():
            if where == stem:
                keys.setdefault(chan, {})[key] = whole
        has_notes = bool(keys)
        for tick, order, data in track.events:
            data = list(data)
            if is_rpn(data):
                continue
            note = note_of(data)
            if note is not None:
                if placement[note][0] != stem:
                    continue
            elif len(data) == 3 and data[0] & 0xF0 in (0x80, 0x90):  # a drum
                if stem != drum_stem:
                    continue
                has_notes = True
            part.add(tick, data, order)
        for chan, whole_cents in keys.items():
            for data in key_tuning(chan, whole_cents):
                part.add(0, data, order=0)
        if has_notes:
            out.append((shift, b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + part.encode()))
    return out


def render(font, stem_list, rate, out_wav, work):
    """Renders (shift, MIDI path) stems with FluidSynth (reverb and chorus as it sets them) and
    mixes them into `out_wav` at `rate`, normalised to -1 dBFS."""
    raws = []
    for i, (shift, midi_path) in enumerate(stem_list):
        raw = os.path.join(work, f"stem{i}.f32")
        subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-r", repr(rate * 2 ** (-shift / 1200)), "-T", "raw",
                        "-O", "float", "-F", raw, font, midi_path], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        raws.append(raw)
    inputs = []
    for raw in raws:
        inputs += ["-v", "1", "-t", "f32", "-r", str(rate), "-c", "2", raw]
    if len(raws) > 1:
        inputs = ["-m"] + inputs
    subprocess.run(["sox", "-q"] + inputs + ["-b", "16", out_wav, "gain", "-n", "-1"], check=True)
    for raw in raws:
        os.remove(raw)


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


# General MIDI programs per style. The font's samples sit up to about 10 cents off their
# nominal pitch, differently per key range (even the piano's); with a calibration given,
# every key is moved back onto the grid (stems), without one the true tuning is blurred.
STYLES = {
    # name: list of (program, part) and whether drums play
    "band": ([(0, "block"), (33, "bass"), (30, "lead")], True),
    "rock": ([(29, "pulse"), (30, "lead"), (33, "bass")], True),
    "piano": ([(0, "arp"), (0, "lead"), (0, "bass")], False),
    "brass": ([(56, "lead"), (71, "arp"), (32, "bass"), (4, "block")], False),
    "voice": ([(22, "vibrato"), (4, "pad"), (25, "arp")], False),
    "drone": ([(71, "drone"), (71, "vibrato"), (0, "drone5")], False),
    "ensemble": ([(4, "detuned"), (30, "detunedlead"), (33, "bass")], True),
    "electronic": ([(33, "bass"), (30, "lead"), (4, "pulse"), (0, "pad")], True),
    "jazz": ([(32, "walk"), (4, "block"), (56, "vibrato")], True),
    "folk": ([(25, "arp"), (22, "vibrato"), (0, "lead")], False),
}


def play_part(track, chan, rng, part, key, bars, beat, progression):
    """Writes one channel's part of a song: accompaniment, bass, a melody or a drone."""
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


def make_song(rng, style, tuning_cents):
    """Returns the song's track, its channels ({channel: (program, cents from 440 it sounds at,
    vibrato?)}) and the tuning its fine tuning sets (cents from 440)."""
    parts, with_drums = STYLES[style]
    key = rng.randrange(12) + 48  # C3..B3
    beat = TICKS
    tempo = rng.randrange(80, 150)
    bars = max(4, int(28 * tempo / 60 / 4))  # about 28 seconds
    progression = rng.choice(PROGRESSIONS)
    track = Track()
    track.add(0, [0xFF, 0x51, 3] + list(int(60e6 / tempo).to_bytes(3, "big")), order=0)
    value = fine_tune_value(tuning_cents)
    channels = {}
    chan = 0
    for prog, part in parts:
        if chan == 9:
            chan += 1
        detune = 0
        if part.startswith("detuned"):
            # Two halves of the section a few cents either side of the tuning.
            spread = rng.uniform(4, 9)
            detune = fine_tune_value(tuning_cents + spread) - value
            # Both halves play the same line, as a section does in unison.
            line_seed = rng.random() if part != "detuned" else None
            for offset, ch in ((detune, chan), (-detune, chan + 1)):
                program(track, ch, prog)
                set_fine_tune(track, ch, value + offset)
                channels[ch] = (prog, fine_tune_cents(value + offset), False)
                if part == "detuned":
                    comp(track, ch, rng, key, bars, beat, progression, 1, 70, "block")
                else:
                    melody(track, ch, random.Random(line_seed), key, bars, beat, 1, 85)
            chan += 2
            continue
        program(track, chan, prog)
        set_fine_tune(track, chan, value)
        channels[chan] = (prog, fine_tune_cents(value), part == "vibrato")
        play_part(track, chan, rng, part, key, bars, beat, progression)
        chan += 1
    if with_drums:
        drums(track, rng, bars, beat, style in ("rock", "electronic"))
    return track, channels, fine_tune_cents(value)


def pitched_programs():
    """The General MIDI programs the styles play (the drum channel aside)."""
    return sorted({prog for parts, _ in STYLES.values() for prog, _ in parts})


def main():
    if sys.argv[1:] == ["--programs"]:
        print(",".join(str(p) for p in pitched_programs()))
        return
    if sys.argv[1] == "--render":
        font, stem_list, rate, out_wav = sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
        entries = [line.rstrip("\n").split("\t") for line in open(stem_list)]
        render(font, [(float(shift), path) for shift, path in entries], rate, out_wav, os.path.dirname(out_wav))
        return
    out_dir, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    low = float(sys.argv[4]) if len(sys.argv) > 4 else 424.0
    high = float(sys.argv[5]) if len(sys.argv) > 5 else 449.0
    calibration = read_calibration(sys.argv[6]) if len(sys.argv) > 6 else None
    rng = random.Random(seed)
    styles = sorted(STYLES)
    for i in range(count):
        style = styles[i % len(styles)]
        tuning = rng.uniform(low, high)
        track, channels, true_cents = make_song(rng, style, 1200 * math.log2(tuning / 440.0))
        name = f"song{i:03d}"
        if calibration is None:
            with open(f"{out_dir}/{name}.mid", "wb") as f:
                f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + track.encode())
        else:
            with open(f"{out_dir}/{name}.stems", "w") as listing:
                for k, (shift, data) in enumerate(stems(track, channels, calibration)):
                    path = f"{out_dir}/{name}.stem{k}.mid"
                    with open(path, "wb") as f:
                        f.write(data)
                    listing.write(f"{shift!r}\t{path}\n")
        print(f"{name}\t{style}\t{440.0 * 2 ** (true_cents / 1200):.6f}")


if __name__ == "__main__":
    main()
