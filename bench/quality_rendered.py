#!/usr/bin/python3
"""Figures for the rendered-song retuning bench (run by quality_rendered.sh).

  quality_rendered.py compare TRUTH.wav INPUT.wav NAME=RESULT.wav ...
      one line per result: length error against the input, lag (from the attacks' envelope,
      within 20 ms; for information, nothing is realigned), onset error, log-spectral distance (LSD) of the
      mono mix as convert_quality.py measures it, and where the error sits: LSD below 300 Hz,
      300 Hz-4 kHz and above 4 kHz, in the truth's transient frames (the 15 % with the most
      spectral flux) and in the others, and of the side signal (L - R).
  quality_rendered.py table FILE
      the LSD lines collected in FILE ("song target name lsd") as a song x shifter table.
WAV files may hold 16-bit PCM or 32-bit float.
"""
import os
import sys
from collections import OrderedDict

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from convert_quality import read_wav  # noqa: E402

N, HOP = 4096, 1024


def spectra(mono, rate):
    win = np.hanning(N)
    frames = 1 + (len(mono) - N) // HOP
    idx = np.arange(N)[None, :] + HOP * np.arange(frames)[:, None]
    power = np.abs(np.fft.rfft(mono[idx] * win, axis=1)) ** 2
    freqs = np.fft.rfftfreq(N, 1.0 / rate)
    return power, freqs


def distances(t, o, floor):
    """Squared log-power difference (dB^2) per frame and bin, powers floored at `floor`."""
    d = 10 * np.log10(np.maximum(t, floor)) - 10 * np.log10(np.maximum(o, floor))
    return d * d


def onset_times(mono, rate):
    """Onsets of the truth: peaks of the positive spectral flux (1024-point frames, hop 256)
    that stand well above their neighbourhood, at least 50 ms apart."""
    n, hop = 1024, 256
    frames = 1 + (len(mono) - n) // hop
    idx = np.arange(n)[None, :] + hop * np.arange(frames)[:, None]
    mag = np.log1p(1000 * np.abs(np.fft.rfft(mono[idx] * np.hanning(n), axis=1)))
    flux = np.maximum(np.diff(mag, axis=0), 0).sum(axis=1)
    out, last = [], -1e9
    for i in range(3, len(flux) - 3):
        local = flux[max(0, i - 20):i + 20]
        if flux[i] == local.max() and flux[i] > 3.0 * np.median(local) + 1e-9 and flux[i] > 0.25 * flux.max():
            t = (i + 1) * hop + n // 2
            if t - last > 0.05 * rate:
                out.append(t)
                last = t
    return out


def envelope(mono, rate):
    """How fast the 1 ms energy envelope above 2 kHz rises: attacks and nothing else."""
    spectrum = np.fft.rfft(mono)
    spectrum[np.fft.rfftfreq(len(mono), 1.0 / rate) < 2000] = 0
    high = np.fft.irfft(spectrum, len(mono))
    width = max(1, rate // 1000)
    env = np.sqrt(np.convolve(high * high, np.ones(width) / width, mode="same"))
    return np.maximum(np.r_[0, np.diff(env)], 0)


def envelope_lag(truth, other, rate):
    """Lag (samples) by which `other` is late against the truth, from the attacks, within 20 ms."""
    reach = int(0.02 * rate)
    te, xe = envelope(truth, rate), envelope(other, rate)
    n = min(len(te), len(xe))
    size = 1 << int(np.ceil(np.log2(2 * n)))
    c = np.fft.irfft(np.conj(np.fft.rfft(te[:n], size)) * np.fft.rfft(xe[:n], size), size)
    c = np.concatenate([c[-reach:], c[:reach + 1]])
    return int(np.argmax(c)) - reach


def onset_errors(truth, other, rate):
    te, xe = envelope(truth, rate), envelope(other, rate)
    reach, before, after = int(0.015 * rate), int(0.01 * rate), int(0.03 * rate)
    lags = []
    for c in onset_times(truth, rate):
        if c - before - reach < 0 or c + after + reach >= min(len(te), len(xe)):
            continue
        a = te[c - before:c + after]
        scores = [np.dot(a, xe[c - before + k:c + after + k]) for k in range(-reach, reach + 1)]
        lags.append(int(np.argmax(scores)) - reach)
    return np.array(lags or [0]) * 1000.0 / rate


def compare(truth_path, input_path, items):
    truth, rate = read_wav(truth_path)
    frames = len(read_wav(input_path)[0])
    # The retuned rendering may ring on a little longer than the song: the song's length counts.
    truth = np.concatenate([truth, np.zeros((max(0, frames - len(truth)), truth.shape[1]))])[:frames]
    tm = truth.mean(axis=1)
    ts = truth[:, 0] - truth[:, -1]
    tp, freqs = spectra(tm, rate)
    band = (freqs >= 40) & (freqs <= 16000)
    low, mid, high = band & (freqs < 300), band & (freqs >= 300) & (freqs < 4000), band & (freqs >= 4000)
    floor = tp[:, band].max() * 1e-8
    flux = np.r_[0, np.maximum(np.diff(np.log10(tp[:, band] + floor), axis=0), 0).sum(axis=1)]
    transient = flux >= np.percentile(flux, 85)
    print(f"{'result':<14}{'len':>5}{'lag':>5}{'onset med/p95 ms':>18}{'LSD':>7}"
          f"{'<300':>7}{'mid':>7}{'>4k':>7}{'trans':>7}{'steady':>7}{'side':>7}")
    for item in items:
        name, path = item.split("=", 1)
        x, _ = read_wav(path)
        xm = x.mean(axis=1)
        xs = x[:, 0] - x[:, -1]
        length_error = len(xm) - frames
        lag = envelope_lag(tm, xm, rate)
        # Every shifter here promises the input's timing: the LSD is taken as it comes, unaligned.
        am, as_ = xm, xs
        n = min(len(am), len(tm))
        op, _ = spectra(am[:n], rate)
        m = min(len(op), len(tp))
        d2 = distances(tp[:m], op[:m], floor)

        def lsd(mask, rows=slice(None)):
            return float(np.mean(np.sqrt(np.mean(d2[rows][:, mask], axis=1))))

        sp_t, _ = spectra(ts[:n], rate)
        sp_o, _ = spectra(as_[:n], rate)
        ds = distances(sp_t[:m], sp_o[:m], floor)
        side = float(np.mean(np.sqrt(np.mean(ds[:, band], axis=1))))
        onsets = np.abs(onset_errors(tm[:n], am[:n], rate))
        tr = transient[:m]
        print(f"{name:<14}{length_error:>5d}{lag:>5d}{np.median(onsets):>9.2f}/{np.percentile(onsets, 95):5.2f}   "
              f"{lsd(band):>7.2f}{lsd(low):>7.2f}{lsd(mid):>7.2f}{lsd(high):>7.2f}"
              f"{lsd(band, tr):>7.2f}{lsd(band, ~tr):>7.2f}{side:>7.2f}")


def table(path):
    rows = OrderedDict()
    names = []
    for line in open(path):
        song, target, name, value = line.split()
        rows.setdefault((song, target), {})[name] = float(value)
        if name not in names:
            names.append(name)
    print(f"{'song':<10}{'target':>7}" + "".join(f"{n:>13}" for n in names))
    for (song, target), values in rows.items():
        print(f"{song:<10}{target:>7}" + "".join(
            f"{values[n]:>13.2f}" if n in values else f"{'-':>13}" for n in names))
    for target in sorted({t for _, t in rows}):
        means = [np.mean([v[n] for (s, t), v in rows.items() if t == target and n in v] or [np.nan]) for n in names]
        print(f"{'mean':<10}{target:>7}" + "".join(f"{m:>13.2f}" for m in means))


if __name__ == "__main__":
    if sys.argv[1] == "compare":
        compare(sys.argv[2], sys.argv[3], sys.argv[4:])
    elif sys.argv[1] == "table":
        table(sys.argv[2])
