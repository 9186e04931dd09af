#!/usr/bin/env python3
"""Error table of the tuning evaluation: median, 95th percentile and largest error in cents and
the share of files whose 440/432/neither class comes out right, for the precise reading and
for the window's candidate search, over all files and per source kind.

Usage: precise_tuning_table.py TRUTH.tsv READINGS.tsv
TRUTH: path, kind, true A4 (Hz). READINGS: path, best reference, precise A4 or "none", seconds.
The precise reading names A4 within the semitone around 440, so its error is taken modulo a
semitone; the candidate search's is taken as it stands.
"""
import math
import sys


def tuning_class(hz):
    whole = math.floor(hz)
    if whole in (439, 440, 441):
        return "440"
    if whole in (431, 432, 433):
        return "432"
    return "neither"


def cents(a, b):
    return 1200 * math.log2(a / b)


def folded(c):
    return c - 100 * math.floor((c + 50) / 100)


def percentile(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    pos = (len(s) - 1) * p
    lo = math.floor(pos)
    hi = min(lo + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (pos - lo)


def main():
    truth = {}
    for line in open(sys.argv[1]):
        path, kind, a4 = line.rstrip("\n").split("\t")
        truth[path] = (kind, float(a4))
    rows = []
    for line in open(sys.argv[2]):
        path, best, precise, _ = line.rstrip("\n").split("\t")
        kind, true_a4 = truth[path]
        best = float(best)
        rows.append({
            "path": path,
            "kind": kind,
            "group": kind.split("-")[0] + (" mp3" if path.endswith(".mp3") else " wav"),
            "true": true_a4,
            "search": abs(cents(best, true_a4)),
            "search_class": tuning_class(best) == tuning_class(true_a4),
            "precise": None if precise == "none" else abs(folded(cents(float(precise), true_a4))),
            "precise_class": precise != "none" and tuning_class(float(precise)) == tuning_class(true_a4),
        })
    missing = [r for r in rows if r["path"] not in truth]
    assert not missing

    def line(label, subset, key):
        errors = [r[key] for r in subset if r[key] is not None]
        unread = sum(1 for r in subset if r[key] is None)
        right = sum(1 for r in subset if r[key + "_class"]) / len(subset) * 100
        print(f"  {label:<34} {len(subset):>5} {percentile(errors, 0.5):>8.3f} {percentile(errors, 0.95):>8.3f}"
              f" {max(errors) if errors else float('nan'):>8.3f} {right:>8.1f} {unread:>6}")

    print(f"  {'estimator / files':<34} {'files':>5} {'median':>8} {'p95':>8} {'largest':>8} {'class %':>8} {'unread':>6}")
    print("  (errors in cents)")
    for key, name in (("precise", "precise"), ("search", "candidate search")):
        line(f"{name}: all", rows, key)
        for group in sorted({r["group"] for r in rows}):
            line(f"{name}: {group}", [r for r in rows if r["group"] == group], key)
    worst = sorted((r for r in rows if r["precise"] is not None), key=lambda r: -r["precise"])[:5]
    print("  largest precise errors: " + ", ".join(
        f"{r['path'].rsplit('/', 1)[-1]} ({r['kind']}, {r['true']:.2f} Hz) {r['precise']:.2f} c" for r in worst))
    unread = [r["path"].rsplit("/", 1)[-1] for r in rows if r["precise"] is None]
    if unread:
        print("  unread: " + ", ".join(unread))


if __name__ == "__main__":
    main()
