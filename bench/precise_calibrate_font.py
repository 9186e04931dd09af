#!/usr/bin/env python3
"""Measures how far each note of a sound font's instruments sounds from equal temperament at
A4 = 440 Hz, so that the tuning evaluation can render its songs exactly at their tuning.

Sound-font samples are recorded a little off their nominal pitch (a few cents, differently per
sample, that is per instrument and key range), so the tuning set in the synthesiser is not what
a rendered song sounds at. For every program and key asked for, one sustained note (velocity
100, no reverb, no chorus) is rendered by FluidSynth, and the exact frequency of its fundamental
is read from the spectrum of its first part, as long as the notes it stands for are heard
(precise_note_pitch).

The fundamental's pitch is taken as its energy centre (power-weighted within 20 cents, or
within the window's main lobe over a window too short to resolve that): a piano's unison
strings and a sample's two channels make a cluster of lines a cent or two apart, whose tallest
line is not the pitch heard.

Usage: precise_calibrate_font.py FONT OUT.tsv NOTE_PITCH_TOOL WORK_DIR PROGRAM[,PROGRAM...] LOW_KEY HIGH_KEY
Writes OUT.tsv: program, key, cents of the fundamental's energy centre from equal temperament
over each window from just after the attack (precise_make_songs.WINDOWS), of its tallest line, its
level in dB below the strongest of the first three partials, and the second and third partial's
cents (divided down to the fundamental). Keys the instrument does not sound, or whose fundamental
is buried (far from both partials), are left out.

       precise_calibrate_font.py --summary CALIBRATION.tsv
prints each program's spread of offsets.

       precise_calibrate_font.py --check FONT CALIBRATION.tsv NOTE_PITCH_TOOL WORK_DIR A4_HZ
Renders each calibrated program's notes across its range as the evaluation songs are rendered
(stems tuned to A4_HZ with the font's offsets taken out, reverb and chorus on) and prints, per
program, how far the notes' energy centres and tallest lines land from A4_HZ's grid
(PRECISE_CHECK_KEYS=1: per key too).
"""
import math
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import precise_make_songs as songs  # noqa: E402

# A note is measured from just after its attack over each window (a piano sample's pitch drifts
# by a cent or two as it decays); its tallest line and partials over the first 0.8 s.
NOTE_SECONDS = 6.2
GAP_SECONDS = 1.0
MEASURE_FROM = 0.05
WINDOWS = songs.WINDOWS
MEASURE_SECONDS = 0.8
# The check plays notes this long.
CHECK_NOTE_SECONDS = 1.0
RATE = 44100


def note_hz(key):
    return 440.0 * 2 ** ((key - 69) / 12)


def single_notes_midi(program, keys):
    """One note after another, a second of silence between, at 120 beats a minute."""
    ticks_per_second = songs.TICKS * 2
    track = songs.Track()
    track.add(0, [0xFF, 0x51, 3] + list((500000).to_bytes(3, "big")), order=0)
    songs.program(track, 0, program)
    for i, key in enumerate(keys):
        start = i * (NOTE_SECONDS + GAP_SECONDS) * ticks_per_second
        track.note(0, start, int(NOTE_SECONDS * ticks_per_second), key, 100)
    header = b"MThd" + songs.struct.pack(">IHHH", 6, 0, 1, songs.TICKS)
    return header + track.encode()


def render(font, midi_path, wav_path):
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-r", str(RATE), "-R", "0", "-C", "0",
                    "-F", wav_path, font, midi_path], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def cents(measured, key):
    return 1200 * math.log2(measured / note_hz(key))


def check(font, calibration_path, tool, work, a4):
    calibration = songs.read_calibration(calibration_path)
    tuning_cents = 1200 * math.log2(a4 / 440.0)
    true_cents = tuning_cents
    ticks_per_second = songs.TICKS * 2
    print(f"  calibrated single notes at A4 = {440 * 2 ** (true_cents / 1200):.4f} Hz "
          "(cents from its grid: median |error|, largest, of centre and tallest line)")
    worst = 0.0
    for program, offsets in sorted(calibration.items()):
        keys = sorted(offsets)[::3]
        track = songs.Track()
        track.add(0, [0xFF, 0x51, 3] + list((500000).to_bytes(3, "big")), order=0)
        songs.program(track, 0, program)
        for i, key in enumerate(keys):
            track.note(0, i * (CHECK_NOTE_SECONDS + GAP_SECONDS) * ticks_per_second,
                       int(CHECK_NOTE_SECONDS * ticks_per_second), key, 100)
        stem_list = []
        for k, (shift, data) in enumerate(songs.stems(track, {0: (program, true_cents, False)}, calibration)):
            midi_path = os.path.join(work, f"check{program:03d}.{k}.mid")
            with open(midi_path, "wb") as f:
                f.write(data)
            stem_list.append((shift, midi_path))
        wav_path = os.path.join(work, f"check{program:03d}.wav")
        songs.render(font, stem_list, RATE, wav_path, work)
        for _, midi_path in stem_list:
            os.remove(midi_path)
        segments = "".join(
            f"{i * (CHECK_NOTE_SECONDS + GAP_SECONDS) + MEASURE_FROM} {MEASURE_SECONDS} "
            f"{note_hz(key) * 2 ** (true_cents / 1200)}\n" for i, key in enumerate(keys))
        result = subprocess.run([tool, wav_path], input=segments, capture_output=True, text=True, check=True)
        centre_errors, peak_errors = [], []
        for key, line in zip(keys, result.stdout.splitlines()):
            if line == "none":
                continue
            fields = [float(v) for v in line.split("\t")]
            centre_errors.append(abs(cents(fields[4], key) - true_cents))
            if os.environ.get("PRECISE_CHECK_KEYS"):
                print(f"    key {key}: centre {cents(fields[4], key) - true_cents:+.3f} c, tallest line {cents(fields[0], key) - true_cents:+.3f} c")
            peak_errors.append(abs(cents(fields[0], key) - true_cents))
        os.remove(wav_path)
        if centre_errors:
            centre_errors.sort()
            peak_errors.sort()
            worst = max(worst, centre_errors[-1])
            print(f"  program {program:>3}: {len(keys):>2} keys, centre {centre_errors[len(centre_errors) // 2]:.3f}"
                  f" / {centre_errors[-1]:.3f} c, tallest line {peak_errors[len(peak_errors) // 2]:.3f}"
                  f" / {peak_errors[-1]:.3f} c")
    print(f"  largest centre error: {worst:.3f} c")


def summary(calibration_path):
    window = WINDOWS.index(MEASURE_SECONDS)
    table = {program: [(offsets[window], key) for key, offsets in keys.items()]
             for program, keys in songs.read_calibration(calibration_path).items()}
    print("  the font's offsets at A4 = 440 (cents of each key's fundamental over a note's first"
          f" {MEASURE_SECONDS} s): program, lowest, median, highest, keys")
    for program, values in sorted(table.items()):
        values.sort()
        low, high = values[0], values[-1]
        print(f"    {program:>3}: {low[0]:+6.2f} (key {low[1]}) {values[len(values) // 2][0]:+6.2f}"
              f" {high[0]:+6.2f} (key {high[1]})  {len(values)} keys")


def main():
    if sys.argv[1] == "--summary":
        summary(sys.argv[2])
        return
    if sys.argv[1] == "--check":
        check(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], float(sys.argv[6]))
        return
    font, out_path, tool, work = sys.argv[1:5]
    programs = [int(p) for p in sys.argv[5].split(",")]
    keys = list(range(int(sys.argv[6]), int(sys.argv[7]) + 1))
    # One program per core: rendering and measuring a program's notes takes a minute or more.
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        rows = pool.map(lambda program: calibrate_program(font, tool, work, program, keys), programs)
    with open(out_path, "w") as f:
        f.write("".join("".join(r) for r in rows))


# A fundamental this far from both its second and third partials (divided down) is something
# else: a distorted guitar's low notes bury theirs under intermodulation. Such keys are left out;
# a piano's stretched treble stays well within it.
FARTHEST_FROM_PARTIALS_CENTS = 25.0


def fundamental_agrees(key, centre, h2, h3):
    return min(abs(cents(centre, key) - cents(h, key)) for h in (h2, h3)) <= FARTHEST_FROM_PARTIALS_CENTS


def calibrate_program(font, tool, work, program, keys):
    """The calibration rows of one program's keys."""
    midi_path = os.path.join(work, f"calibrate{program:03d}.mid")
    wav_path = os.path.join(work, f"calibrate{program:03d}.wav")
    with open(midi_path, "wb") as f:
        f.write(single_notes_midi(program, keys))
    render(font, midi_path, wav_path)
    others = " ".join(str(w) for w in WINDOWS)
    segments = "".join(
        f"{i * (NOTE_SECONDS + GAP_SECONDS) + MEASURE_FROM} {MEASURE_SECONDS} {note_hz(key)} {others}\n"
        for i, key in enumerate(keys))
    result = subprocess.run([tool, wav_path], input=segments, capture_output=True, text=True, check=True)
    rows = []
    for key, line in zip(keys, result.stdout.splitlines()):
        if line == "none":
            continue
        h1, level, h2, h3, _, *centres = (float(v) for v in line.split("\t"))
        if min(centres) <= 0 or not fundamental_agrees(key, centres[WINDOWS.index(MEASURE_SECONDS)], h2, h3):
            continue
        rows.append(f"{program}\t{key}\t" + "\t".join(f"{cents(c, key):.4f}" for c in centres) +
                    f"\t{cents(h1, key):.4f}\t{level:.1f}\t{cents(h2, key):.4f}\t{cents(h3, key):.4f}\n")
    os.remove(wav_path)
    os.remove(midi_path)
    return rows

if __name__ == "__main__":
    main()
