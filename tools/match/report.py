#!/usr/bin/env python3
"""The figures of `lumarin match` on real music.

Matches each of a set of recordings to another one and measures what a
listener gets: the source rendered through its matched preset by
`lumarin render`, against the reference, from the audio (`lumarin match
--error-only`), not from the fit's own model. Then the self-match table (a
reference rendered from the source through a known setting is matched
again), and the time of the whole command for a pair of 4-minute stereo
files on one core.

The music: four game soundtracks from Debian, each under a free licence,
as Ogg Vorbis (the package, where it lands, its licence):

  wesnoth-1.16-music     The Battle for Wesnoth, orchestral      GPL-2+
  hyperrogue-music       HyperRogue, ambient and electronic      CC-BY-SA-3.0, GPL-2+
  singularity-music      Endgame: Singularity, electronic        CC-BY-SA-3.0
  planetblupi-music-ogg  Planet Blupi, light pop and jazz        GPL-3+

Each track is matched to another of the same soundtrack (as an engineer
takes a reference of the same kind of music). The audio never enters the
repository: the script finds the installed packages, or installs them (as
root) when they are missing. Two Wesnoth tracks (knolls, northerners)
served while the match was developed and are left out.

    tools/match/report.py [--lumarin build/lumarin] [--pairs N] [--keep DIR]
"""

import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

CORPORA = [
    ("wesnoth-1.16-music", "/usr/share/games/wesnoth/1.16/data/core/music"),
    ("hyperrogue-music", "/usr/share/hyperrogue/music"),
    ("singularity-music", "/usr/share/games/singularity/music"),
    ("planetblupi-music-ogg", "/usr/share/planetblupi/music"),
]
LOOKED_AT_WHILE_DEVELOPING = {"knolls.ogg", "northerners.ogg"}

# Known settings for the self-match: between them every band, both cuts and
# switched-out sections.
SELF_MATCH = [
    ("low lift, mid dip, high lift", ["LowFreq=80", "LowGain=6", "MidFreq=800", "MidGain=-4", "MidQ=1.5", "HighFreq=10", "HighGain=4"]),
    ("low-mid, high-mid", ["LowMidFreq=200", "LowMidGain=5", "LowMidQ=2", "HighMidFreq=5", "HighMidGain=-6", "HighMidQ=3"]),
    ("cuts, low and high cut", ["LPHP_In=on", "HighpassFreq=80", "LowpassFreq=9", "HighFreq=6", "HighGain=-5", "LowFreq=150", "LowGain=-3"]),
    ("low cut, sections out", ["LPHP_In=on", "Highcut_In=off", "HighpassFreq=120", "LMF_In=off", "HF_In=off", "MidFreq=2000", "MidGain=3", "MidQ=0.8"]),
    ("all five bands", ["LowFreq=60", "LowGain=-4", "LowMidFreq=300", "LowMidGain=3", "LowMidQ=1", "MidFreq=1500", "MidGain=-5", "MidQ=3",
                        "HighMidFreq=3", "HighMidGain=4", "HighMidQ=1.2", "HighFreq=12", "HighGain=6"]),
]


def music_folders():
    missing = [package for package, folder in CORPORA if not os.path.isdir(folder)]
    if missing:
        if os.geteuid() != 0:
            sys.exit(f"report: the music is missing; install it with: sudo apt-get install {' '.join(missing)}")
        print(f"(installing {' '.join(missing)})", flush=True)
        subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", *missing], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdout=subprocess.DEVNULL)
    return CORPORA


class Tool:
    def __init__(self, path):
        self.path = path

    def run(self, *args, one_core=False):
        """Runs the tool; returns its output, its wall time and its processor time (user and system)."""
        command = (["taskset", "-c", "0"] if one_core else []) + [self.path, *args]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        started = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True)
        elapsed = time.monotonic() - started
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        self.last_cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        if done.returncode != 0:
            raise RuntimeError(done.stderr.strip())
        return done.stdout, elapsed


def number(text, label):
    found = re.search(re.escape(label) + r"\s*(-?[0-9.]+)", text)
    return float(found.group(1)) if found else float("nan")


def seconds_of(text, role):
    found = re.search(role + r": \S+ \(([0-9.]+) s at", text)
    return float(found.group(1)) if found else float("nan")


def percentile(values, share):
    """Linear interpolation between the closest ranks (as numpy's default)."""
    s = sorted(values)
    position = share * (len(s) - 1)
    low = int(position)
    high = min(low + 1, len(s) - 1)
    return s[low] + (s[high] - s[low]) * (position - low)


def match_and_measure(tool, source, reference, work, extra_render_sets=()):
    """Matches, renders the source through the preset, measures the render."""
    preset = os.path.join(work, "match.vstpreset")
    rendered = os.path.join(work, "matched.wav")
    out, match_seconds = tool.run("match", source, "--reference", reference, "-o", preset, "-f")
    tool.run("render", source, "-o", rendered, "--preset", preset, "--jobs", "1", "-f")
    measured, _ = tool.run("match", rendered, "--reference", reference, "--error-only")
    return {
        "before": number(out, "error before:"),
        "model_after": number(out, "after:"),
        "after": number(measured, "error:"),
        "match_seconds": match_seconds,
        "source_seconds": seconds_of(out, "source"),
        "reference_seconds": seconds_of(out, "reference"),
        "settings": out[out.find("settings: ") + 10:].split("\n")[0],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lumarin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "lumarin"))
    parser.add_argument("--pairs", type=int, default=0, help="at most this many pairs (default: every track once as source)")
    parser.add_argument("--keep", help="keep the rendered files in this folder")
    args = parser.parse_args()

    tool = Tool(os.path.abspath(args.lumarin))
    work = args.keep or tempfile.mkdtemp(prefix="lumarin-match-report-")
    os.makedirs(work, exist_ok=True)

    # Within each soundtrack, each track once as a source, matched to the
    # track half the list away.
    pairs = []
    for package, folder in music_folders():
        tracks = sorted(t for t in os.listdir(folder) if t.endswith(".ogg") and t not in LOOKED_AT_WHILE_DEVELOPING)
        n = len(tracks)
        pairs += [(package, os.path.join(folder, tracks[i]), os.path.join(folder, tracks[(i + n // 2) % n])) for i in range(n)]
    if args.pairs:
        pairs = pairs[:args.pairs]

    print(f"lumarin match on real music: {len(pairs)} pairs from {len(CORPORA)} soundtracks; "
          "error = RMS difference of the 1/3-octave spectra, 30 Hz to 16 kHz, level removed (dB)\n")
    print(f"{'source':<34} {'reference':<34} {'before':>7} {'after':>7} {'(model)':>8}")
    results, refused = [], []

    for package, source, reference in pairs:
        a, b = os.path.basename(source), os.path.basename(reference)
        try:
            r = match_and_measure(tool, source, reference, work)
        except RuntimeError as e:
            refused.append((source, reference, str(e)))
            print(f"{a:<34} {b:<34} refused: {e}")
            continue
        r["package"], r["source"] = package, source
        results.append(r)
        print(f"{a:<34} {b:<34} {r['before']:7.2f} {r['after']:7.2f} {r['model_after']:8.2f}", flush=True)

    def summary(label, rs):
        before = [r["before"] for r in rs]
        after = [r["after"] for r in rs]
        print(f"  {label:<24} {len(rs):3d} pairs  before: median {statistics.median(before):5.2f}, 90th {percentile(before, 0.9):5.2f}"
              f"   rendered after: median {statistics.median(after):5.2f}, 90th {percentile(after, 0.9):5.2f}")

    print(f"\n{len(results)} pairs matched, {len(refused)} refused (too little sound); dB, targets after: median 2.0, 90th 4.5")
    for package, _ in CORPORA:
        rs = [r for r in results if r["package"] == package]
        if rs:
            summary(package, rs)
    summary("all", results)

    # Self-match: the reference is the source through a known setting.
    print(f"\nSelf-match (rendered error, target at most 0.1 dB):")
    print(f"{'setting':<30} {'source':<34} {'before':>7} {'after':>7}")
    worst = 0.0
    for (what, sets), r in zip(SELF_MATCH, results):
        reference = os.path.join(work, "self-reference.wav")
        render_args = ["render", r["source"], "-o", reference, "--jobs", "1", "-f"]
        for s in sets:
            render_args += ["--set", s]
        tool.run(*render_args)
        m = match_and_measure(tool, r["source"], reference, work)
        worst = max(worst, m["after"])
        print(f"{what:<30} {os.path.basename(r['source']):<34} {m['before']:7.2f} {m['after']:7.2f}", flush=True)
    print(f"  worst rendered error: {worst:.2f} dB")

    # The whole command's time for the two tracks nearest 4 minutes, on one core.
    lengths = {r["source"]: r["source_seconds"] for r in results}
    nearest = sorted(lengths, key=lambda t: abs(lengths[t] - 240.0))[:2]
    times, cpu = [], []
    for _ in range(3):
        _, seconds = tool.run("match", nearest[0], "--reference", nearest[1], "-o", os.path.join(work, "timed.vstpreset"), "-f",
                              one_core=True)
        times.append(seconds)
        cpu.append(tool.last_cpu)
    print(f"\nWhole command on one core (taskset -c 0), {os.path.basename(nearest[0])} ({lengths[nearest[0]]:.0f} s) to "
          f"{os.path.basename(nearest[1])} ({lengths[nearest[1]]:.0f} s), Ogg Vorbis stereo, decoding included (target 3 s):")
    print(f"  processor time (user + system), median of 3 runs: {statistics.median(cpu):.2f} s "
          f"(runs: {', '.join(f'{t:.2f}' for t in cpu)})")
    print(f"  wall time, median of 3 runs: {statistics.median(times):.2f} s "
          f"(runs: {', '.join(f'{t:.2f}' for t in times)}; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores)")

    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
