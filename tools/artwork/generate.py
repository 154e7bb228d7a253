"""Draw the panel's eighteen images into src/resources, at 1x and at 2x.

    /usr/bin/python3 tools/artwork/generate.py [--contact-sheet PATH] [--only NAME ...] [--scale 1|2 ...]

The 2x set is the same design drawn at twice the pixel density (every
geometry is in panel pixels), for screens and zooms above 100 %; its files
are named like the 1x ones with "_2x" before ".png", except the knobs: one
strip per cap colour (KnobCapMaroon_2x.png, KnobCapBlue_2x.png,
KnobCapGrey_2x.png) at the largest frame size, whose middle is every knob
of that colour.

Needs Debian's python3-cairo, python3-numpy, python3-pil, pngquant and
fonts-dejavu-core / fonts-dejavu-extra. The same inputs give byte-identical
files. A contact sheet (the background with the knob strips and switches
composited on it) is written outside the source tree for looking at.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import knob  # noqa: E402
import layout as layout_mod  # noqa: E402
import panel  # noqa: E402
import pngio  # noqa: E402
import switch  # noqa: E402

OUT_DIR = os.path.join(layout_mod.REPO, "src", "resources")
DEFAULT_SHEET = "/tmp/lumarin-artwork/contact-sheet.png"


def file_name(name, scale=1):
    return name + ("_%dx" % scale if scale != 1 else "") + ".png"


def knob_strip_path(n, scale=1):
    return os.path.join(OUT_DIR, file_name("KnobStrip%d" % n, scale))


def generate(lay, only=None, scale=1):
    """Draw the images at one scale; returns {file name: bytes}."""
    sizes = {}
    want = (lambda name: only is None or name in only)
    if want("EditorBackground"):
        path = os.path.join(OUT_DIR, file_name("EditorBackground", scale))
        pngio.write_truecolour(path, panel.render(lay, scale))
        sizes[os.path.basename(path)] = os.path.getsize(path)
    if want("SwitchStrip"):
        path = os.path.join(OUT_DIR, file_name("SwitchStrip", scale))
        sizes[os.path.basename(path)] = pngio.write_indexed(path, switch.strip(scale), colours=255)
    if scale == 1:
        for k in sorted(lay.knobs, key=lambda k: k.number):
            name = "KnobStrip%d" % k.number
            if not want(name):
                continue
            strip = knob.KnobRenderer(k.w, k.h, k.cap, scale).strip()
            path = knob_strip_path(k.number, scale)
            sizes[os.path.basename(path)] = pngio.write_indexed(path, strip)
        return sizes
    # At 2x the axis of every knob falls on a pixel edge, so knobs of one cap
    # colour differ only in how much of the surround their frame shows: one
    # strip per cap at the largest frame size holds them all (each knob's
    # frame is the middle of it, from the top), a quarter of the bytes.
    w, h = dense_frame_size(lay)
    for cap in sorted({k.cap for k in lay.knobs}):
        name = cap_strip_name(cap)
        if not want(name):
            continue
        path = os.path.join(OUT_DIR, file_name(name, scale))
        strip = knob.KnobRenderer(w, h, cap, scale).strip()
        sizes[os.path.basename(path)] = pngio.write_indexed(path, strip)
    return sizes


def dense_frame_size(lay):
    """Frame size (in panel pixels) of the 2x cap strips: the largest knob's."""
    return max(k.w for k in lay.knobs), max(k.h for k in lay.knobs)


def cap_strip_name(cap):
    return "KnobCap" + cap.capitalize()


def _over(dst, src, x, y):
    """Composite RGBA uint8 src over RGB float dst at (x, y)."""
    h, w = src.shape[:2]
    a = src[..., 3:4] / 255.0
    dst[y:y + h, x:x + w] = dst[y:y + h, x:x + w] * (1 - a) + src[..., :3] / 255.0 * a


def contact_sheet(lay, path):
    """The panel as the editor shows it with every knob at frames 0, 49 and 98
    (switches off, on, and alternating), then 2x crops of a few places."""
    bg = pngio.decode_rgba(os.path.join(OUT_DIR, "EditorBackground.png"))[..., :3] / 255.0
    sw = pngio.decode_rgba(os.path.join(OUT_DIR, "SwitchStrip.png"))
    strips = {k.number: pngio.decode_rgba(knob_strip_path(k.number)) for k in lay.knobs}
    panels = []
    for pi, frame in enumerate((0, 49, 98)):
        img = bg.copy()
        for k in lay.knobs:
            fh = strips[k.number].shape[0] // layout_mod.FRAMES
            _over(img, strips[k.number][frame * fh:(frame + 1) * fh], k.x, k.y)
        for si, s in enumerate(lay.switches):
            on = (pi == 1) or (pi == 2 and si % 2 == 0)
            row = s.h - 2 if on else 0
            _over(img, sw[row:row + s.h, :s.w], s.x, s.y)
        panels.append(img)
    gap = np.full((6, lay.width, 3), 0.333)
    rows = []
    for p in panels:
        rows += [p, gap]
    full = np.concatenate(rows, axis=0)
    # 2x crops: the left block and LF, and the HF corner with both switches lit.
    def crop(img, x0, x1):
        c = img[:, x0:x1]
        return np.repeat(np.repeat(c, 2, axis=0), 2, axis=1)
    z1 = crop(panels[0], 30, 542)
    z2 = crop(panels[1], 512, 1024)
    sheet = np.concatenate([full, z1, gap, z2], axis=0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    Image.fromarray(np.round(np.clip(sheet, 0, 1) * 255).astype(np.uint8)).save(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--contact-sheet", default=DEFAULT_SHEET)
    ap.add_argument("--only", nargs="*", help="image names to redraw (default: all)")
    ap.add_argument("--scale", nargs="*", type=int, default=[1, 2], choices=[1, 2],
                    help="which sets to draw (default: both)")
    args = ap.parse_args()
    lay = layout_mod.load()
    os.makedirs(OUT_DIR, exist_ok=True)
    for scale in args.scale:
        sizes = generate(lay, set(args.only) if args.only else None, scale)
        for name, size in sizes.items():
            print("%-22s %8d bytes" % (name, size))
        if not args.only:
            print("%-22s %8d bytes" % ("total at %dx" % scale, sum(sizes.values())))
    if args.contact_sheet:
        contact_sheet(lay, args.contact_sheet)
        print("contact sheet:", args.contact_sheet)


if __name__ == "__main__":
    main()
