#!/usr/bin/env python3
"""The figures of `lumarin match` on real music.

Matches each of a set of recordings to another one and measures what a
listener gets: the source rendered through its matched preset by
`lumarin render`, against the reference, from the audio (`lumarin match
--error-only`), not from the fit's own model. Then the self-match table (a
reference rendered from the source through a known setting is matched
again), and the time of the whole command for a pair of 4-minute stereo
files on one core.

The music: free game soundtracks from Debian, in two sets. The development
set served while the fit was made and tuned; the held-out set was left
unheard until the fit was done, so its figures say what the fit does on
music it was not tuned on. Each (the package, its licence):

  development
  wesnoth-1.16-music     The Battle for Wesnoth, orchestral      GPL-2+
  hyperrogue-music       HyperRogue, ambient and electronic      CC-BY-SA-3.0, GPL-2+
  singularity-music      Endgame: Singularity, electronic        CC-BY-SA-3.0
  planetblupi-music-ogg  Planet Blupi, light pop and jazz        GPL-3+

  held out
  warzone2100-music      Warzone 2100, orchestral and electronic GPL-2+ (Ogg Opus)
  nexuiz-music           Nexuiz, electronic and rock             GPL-2+ (Ogg Vorbis in a zip archive)
  drascula-music         Drascula, adventure game score          Drascula licence (free, BSD-like)
  asc-music              Advanced Strategic Command              GPL-2+ (MP3)

Each track is matched to another of the same soundtrack (as an engineer
takes a reference of the same kind of music). The audio never enters the
repository: the script finds the installed packages, or installs them (as
root) when they are missing; tracks kept in an archive are unpacked into
the working folder. Two Wesnoth tracks (knolls, northerners) served while
the match was first developed and are left out.

    tools/match/report.py [--set development|heldout] [--lumarin build/lumarin] [--pairs N] [--jobs N] [--keep DIR]
"""

import argparse
import concurrent.futures
import fnmatch
import glob
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

# Per set: the package, where its tracks lie (a folder or a zip archive) and
# the pattern of their paths within it ("**/" reaches into subfolders).
SETS = {
    "development": [
        ("wesnoth-1.16-music", "/usr/share/games/wesnoth/1.16/data/core/music", "*.ogg"),
        ("hyperrogue-music", "/usr/share/hyperrogue/music", "*.ogg"),
        ("singularity-music", "/usr/share/games/singularity/music", "*.ogg"),
        ("planetblupi-music-ogg", "/usr/share/planetblupi/music", "*.ogg"),
    ],
    "heldout": [
        ("warzone2100-music", "/usr/share/games/warzone2100/music", "**/*.opus"),
        ("nexuiz-music", "/usr/share/games/nexuiz/data/music.pk3", "sound/cdtracks/*.ogg"),
        ("drascula-music", "/usr/share/scummvm/drascula/audio", "*.ogg"),
        ("asc-music", "/usr/share/games/asc/music", "*.mp3"),
    ],
}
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


def install_missing(corpora):
    missing = [package for package, where, _ in corpora if not os.path.exists(where)]
    if missing:
        if os.geteuid() != 0:
            sys.exit(f"report: the music is missing; install it with: sudo apt-get install {' '.join(missing)}")
        print(f"(installing {' '.join(missing)})", flush=True)
        subprocess.run(["apt-get", "install", "-y", "-q", "--no-install-recommends", *missing], check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"), stdout=subprocess.DEVNULL)


def tracks_of(where, pattern, work):
    """The tracks of a soundtrack, sorted by name; an archive's are unpacked into work."""
    if zipfile.is_zipfile(where):
        folder = os.path.join(work, os.path.basename(where) + ".tracks")
        with zipfile.ZipFile(where) as archive:
            for name in archive.namelist():
                if fnmatch.fnmatch(name, pattern):
                    os.makedirs(folder, exist_ok=True)
                    with open(os.path.join(folder, os.path.basename(name)), "wb") as out:
                        out.write(archive.read(name))
        where, pattern = folder, os.path.basename(pattern)
    found = [t for t in glob.glob(os.path.join(glob.escape(where), pattern), recursive=True)
             if os.path.basename(t) not in LOOKED_AT_WHILE_DEVELOPING]
    return sorted(found, key=os.path.basename)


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
    parser.add_argument("--set", choices=sorted(SETS), default="development",
                        help="the music: the set the fit was developed on, or the one held out from it")
    parser.add_argument("--lumarin", default=os.path.join(os.path.dirname(__file__), "..", "..", "build", "lumarin"))
    parser.add_argument("--pairs", type=int, default=0, help="at most this many pairs (default: every track once as source)")
    parser.add_argument("--keep", help="keep the rendered files in this folder")
    parser.add_argument("--jobs", type=int, default=1, help="pairs matched at once (the timing at the end always runs alone)")
    args = parser.parse_args()

    tool = Tool(os.path.abspath(args.lumarin))
    work = args.keep or tempfile.mkdtemp(prefix="lumarin-match-report-")
    os.makedirs(work, exist_ok=True)

    # Within each soundtrack, each track once as a source, matched to the
    # track half the list away.
    corpora = SETS[args.set]
    install_missing(corpora)
    pairs = []
    for package, where, pattern in corpora:
        tracks = tracks_of(where, pattern, work)
        n = len(tracks)
        pairs += [(package, tracks[i], tracks[(i + n // 2) % n]) for i in range(n)]
    if args.pairs:
        pairs = pairs[:args.pairs]

    print(f"lumarin match on real music, {args.set} set: {len(pairs)} pairs from {len(corpora)} soundtracks; "
          "error = RMS difference of the 1/3-octave spectra, 30 Hz to 16 kHz, level removed (dB)\n")
    print(f"{'source':<34} {'reference':<34} {'before':>7} {'after':>7} {'(model)':>8}")
    results, refused = [], []

    def one_pair(index, pair):
        package, source, reference = pair
        folder = os.path.join(work, f"pair{index}")
        os.makedirs(folder, exist_ok=True)
        try:
            return match_and_measure(tool, source, reference, folder)
        except RuntimeError as e:
            return e

    # Matched in parallel when asked, printed in the pairs' order.
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for (package, source, reference), r in zip(pairs, pool.map(one_pair, range(len(pairs)), pairs)):
            a, b = os.path.basename(source), os.path.basename(reference)
            if isinstance(r, RuntimeError):
                refused.append((source, reference, str(r)))
                print(f"{a:<34} {b:<34} refused: {r}")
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
    for package, _, _ in corpora:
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
