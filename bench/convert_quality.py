#!/usr/bin/python3
"""Figures for the conversion quality bench (run by convert_quality.sh).

  convert_quality.py compare TRUTH.wav NAME=DECODED.wav ...   length, lag, onset error, LSD
  convert_quality.py tone NOMINAL_HZ NAME=DECODED.wav ...     tuning error in cents
  convert_quality.py clips NAME=PCM16.wav ...                 full-scale samples
WAV files may hold 16-bit PCM or 32-bit float.
"""
import struct
import sys

import numpy as np


def read_wav(path):
    data = open(path, "rb").read()
    pos, fmt, rate, chans = 12, None, 0, 0
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size] if size != 0xFFFFFFFF else data[pos + 8:]
        if cid == b"fmt ":
            fmt, chans, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if fmt == 0xFFFE:
                fmt = struct.unpack("<H", body[24:26])[0]
        elif cid == b"data":
            if fmt == 3:
                x = np.frombuffer(body[:len(body) // 4 * 4], dtype="<f4").astype(np.float64)
            else:
                x = np.frombuffer(body[:len(body) // 2 * 2], dtype="<i2").astype(np.float64) / 32768.0
            return x.reshape(-1, chans), rate
        pos += 8 + size + (size & 1)
    raise SystemExit("no data in " + path)


def stft_power(mono, rate, n=4096, hop=1024):
    win = np.hanning(n)
    frames = 1 + (len(mono) - n) // hop
    idx = np.arange(n)[None, :] + hop * np.arange(frames)[:, None]
    power = np.abs(np.fft.rfft(mono[idx] * win, axis=1)) ** 2
    freqs = np.fft.rfftfreq(n, 1.0 / rate)
    band = (freqs >= 40) & (freqs <= 16000)
    return power[:, band]


def lsd(truth, other, rate):
    """Mean over frames of the RMS difference of the log power spectra, in dB. Powers are
    floored 80 dB below the truth's strongest bin, so empty bins do not dominate."""
    t, o = stft_power(truth, rate), stft_power(other, rate)
    floor = t.max() * 1e-8
    d = 10 * np.log10(np.maximum(t, floor)) - 10 * np.log10(np.maximum(o, floor))
    return float(np.mean(np.sqrt(np.mean(d * d, axis=1))))


def lag_of(a, b, max_lag):
    """Lag (samples) by which b is late against a, from a cross-correlation."""
    n = 1 << int(np.ceil(np.log2(len(a) + len(b))))
    c = np.fft.irfft(np.fft.rfft(a, n) * np.conj(np.fft.rfft(b, n)), n)
    c = np.concatenate([c[-max_lag:], c[:max_lag + 1]])
    return max_lag - int(np.argmax(c))


BEAT_SECONDS = 60.0 / 112.0  # convert_make_music's tempo: an onset on every eighth note


def hat_envelope(mono, rate):
    """1 ms energy envelope above 6 kHz, where the hi-hat on every eighth note dominates."""
    highband = np.fft.rfft(mono)
    highband[np.fft.rfftfreq(len(mono), 1.0 / rate) < 6000] = 0
    high = np.fft.irfft(highband, len(mono))
    width = max(1, rate // 1000)
    return np.sqrt(np.convolve(high * high, np.ones(width) / width, mode="same"))


def onset_errors(truth, other, rate):
    """Signed lag (ms) of each eighth-note onset of `other` against the truth, +-15 ms."""
    te, xe = hat_envelope(truth, rate), hat_envelope(other, rate)
    reach, before, after = int(0.015 * rate), int(0.01 * rate), int(0.03 * rate)
    lags = []
    for k in range(1, int(len(truth) / rate / (BEAT_SECONDS / 2)) - 1):
        c = int(k * BEAT_SECONDS / 2 * rate)
        if c + after + reach >= min(len(te), len(xe)):
            break
        a = te[c - before:c + after]
        scores = [np.dot(a, xe[c - before + l:c + after + l]) for l in range(-reach, reach + 1)]
        lags.append(int(np.argmax(scores)) - reach)
    return np.array(lags) * 1000.0 / rate


def compare(truth_path, items):
    truth, rate = read_wav(truth_path)
    tm = truth.mean(axis=1)
    print(f"{'result':<16}{'length':>9}{'lag':>7}{'onset |med|/p95/mean':>24}{'LSD dB':>9}")
    for item in items:
        name, path = item.split("=", 1)
        x, _ = read_wav(path)
        xm = x.mean(axis=1)
        length_error = len(xm) - len(tm)
        lag = lag_of(tm[: rate * 30], xm[: rate * 30], rate // 5)
        aligned = xm[lag:] if lag >= 0 else np.concatenate([np.zeros(-lag), xm])
        n = min(len(aligned), len(tm))
        onsets = onset_errors(tm, xm, rate)
        distance = lsd(tm[:n], aligned[:n], rate)
        med, p95 = np.median(np.abs(onsets)), np.percentile(np.abs(onsets), 95)
        print(f"{name:<16}{length_error:>9d}{lag:>7d}{med:>10.2f}/{p95:5.2f}/{onsets.mean():+5.2f} ms{distance:>9.2f}")


def tone(nominal, items):
    for item in items:
        name, path = item.split("=", 1)
        x, rate = read_wav(path)
        m = x.mean(axis=1)
        mid = m[len(m) // 2 - 3 * rate: len(m) // 2 + 3 * rate]
        n = 1 << 23
        mag = np.abs(np.fft.rfft(mid * np.hanning(len(mid)), n))
        k = int(np.argmax(mag))
        a, b, c = np.log(mag[k - 1:k + 2])
        f = (k + 0.5 * (a - c) / (a - 2 * b + c)) * rate / n
        print(f"{name:<16}{f:12.4f} Hz  error {1200 * np.log2(f / nominal):+.3f} cent")


def clips(items):
    for item in items:
        name, path = item.split("=", 1)
        x, _ = read_wav(path)
        full = np.count_nonzero((x >= 32767 / 32768) | (x <= -1.0))
        print(f"{name:<16}{full:>9d} full-scale samples, peak {np.max(np.abs(x)):.4f}")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "compare":
        compare(sys.argv[2], sys.argv[3:])
    elif mode == "tone":
        tone(float(sys.argv[2]), sys.argv[3:])
    elif mode == "clips":
        clips(sys.argv[2:])
