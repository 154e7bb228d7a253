"""Panel geometry and scale ends, read from the program's own tables.

The editor places its controls from the rows of src/editor/PanelLayout.h,
which also gives the panel's size and value boxes, and takes each knob's
range from src/dsp/ParameterTable.h; the artwork reads the same lines so that
wells, scales and bezels sit exactly under the controls, and prints each
knob's range as the table gives it.

    /usr/bin/python3 tools/artwork/layout.py   prints every knob's scale ends
"""

import os
import re
from dataclasses import dataclass

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
LAYOUT_HEADER = os.path.join(REPO, "src", "editor", "PanelLayout.h")
TABLE_HEADER = os.path.join(REPO, "src", "dsp", "ParameterTable.h")

# Where a knob's axis lies inside its frame: horizontally centred, this far
# below the frame's top edge. Shared by the knob strips and the panel wells.
AXIS_Y = 32.0
FRAMES = 99

# The printed scale around every knob (panel pixels from the knob's axis).
WELL_RADIUS = 33.0        # the dark well the knob sits in
SCALE_RADIUS = 37.5       # centres of the scale dots
SCALE_DOTS = 11           # dots over the 270 degrees of travel
END_DOT_RADIUS = 1.45
DOT_RADIUS = 1.0
LABEL_SIZE = 7.5          # em size of the scale end values
# End values sit centred just under the end dots, above the value box.
LABEL_CENTRE_DX = 26.5    # |dx| of an end label's centre
LABEL_CENTRE_DY = 31.5    # dy of an end label's vertical centre
LABEL_HALF_HEIGHT = 3.0



def _number(x):
    """Shortest text of a scale number: 16, 2.5, 0.7 (no trailing zeros)."""
    return "%g" % round(x, 6)


def scale_end(value, unit, decimals):
    """How the panel prints one end of a knob's range: gains with their sign,
    frequencies in Hz up to 999 and in k above, unitless values with the
    table's decimals."""
    if unit == "decibel":
        return ("+" if value > 0 else "") + _number(value)
    if unit in ("hertz", "kilohertz"):
        hz = value * (1000.0 if unit == "kilohertz" else 1.0)
        return _number(hz / 1000.0) + "k" if hz >= 1000.0 else _number(hz)
    return "%.*f" % (decimals, value)


# Cap colour of each strip: maroon for the input gain, blue for the five
# band-frequency knobs, grey for the rest.
CAP_BY_PARAMETER = {
    "Outgain": "maroon",
    "LowFreq": "blue",
    "LowMidFreq": "blue",
    "MidFreq": "blue",
    "HighMidFreq": "blue",
    "HighFreq": "blue",
}

# Which panel section each control belongs to, by component name.
SECTION_OF = {
    "Bypass": "left", "Outgain": "left", "Highpass": "left",
    "LFIn": "LF", "LF": "LF", "LFGain": "LF",
    "LMFIn": "LMF", "LMF": "LMF", "LMFWidth": "LMF", "LMFGain": "LMF",
    "MFIn": "MF", "MF": "MF", "MFWidth": "MF", "MFGain": "MF",
    "HMFIn": "HMF", "HMF": "HMF", "HMFWidth": "HMF", "HMFGain": "HMF",
    "HFIn": "HF", "HF": "HF", "HFGain": "HF",
    "LPHPIn": "right", "Lowpass": "right",
}
SECTION_ORDER = ["left", "LF", "LMF", "MF", "HMF", "HF", "right"]
BAND_SECTIONS = ["LF", "LMF", "MF", "HMF", "HF"]


@dataclass(frozen=True)
class Knob:
    name: str
    kind: str           # the knob class: gain, lowFreq, ..., width
    parameter: str
    number: int
    x: int
    y: int
    w: int
    h: int
    start: float = 0.0  # the mapping: start + span x v, in unit
    span: float = 1.0
    unit: str = "none"
    decimals: int = 1

    @property
    def axis(self):
        """The knob's axis in panel coordinates (continuous, pixel edges at integers)."""
        return (self.x + self.w / 2.0, self.y + AXIS_Y)

    @property
    def value_box(self):
        """(x, y, w, h) of the value box the editor draws over the knob."""
        bw, bh, top = VALUE_BOX
        return (self.x + (self.w - bw) // 2, self.y + top, bw, bh)

    @property
    def cap(self):
        return CAP_BY_PARAMETER.get(self.parameter, "grey")

    @property
    def scale_ends(self):
        return (scale_end(self.start, self.unit, self.decimals),
                scale_end(self.start + self.span, self.unit, self.decimals))

    @property
    def section(self):
        return SECTION_OF[self.name]


@dataclass(frozen=True)
class Switch:
    name: str
    parameter: str
    x: int
    y: int
    w: int
    h: int

    @property
    def centre(self):
        """Centre of the button as the strip draws it (see switch.py)."""
        return (self.x + self.w / 2.0, self.y + SWITCH_CENTRE_Y)

    @property
    def section(self):
        return SECTION_OF[self.name]


# The button's centre row inside a 27 x 31 switch frame; both states use it.
SWITCH_CENTRE_Y = 14.5

VALUE_BOX = (50, 11, 68)  # filled in from the header by load()

_ROW_RE = re.compile(
    r'\{\s*"(\w+)"\s*,\s*[-+\d.eE]+\s*,\s*Kind::(\w+)\s*,'
    r'\s*\{\s*([-+\d.eE]+)\s*,\s*([-+\d.eE]+)\s*,\s*Unit::(\w+)\s*,\s*"[^"]*"\s*,\s*(\d+)\s*,\s*Precision::\w+\s*\}\s*\}')
_CONTROL_RE = re.compile(
    r'\{\s*Index::(\w+)\s*,\s*"(\w+)"\s*,\s*KnobClass::(\w+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\}')
_CONST_RE = re.compile(r'constexpr\s+int\s+(\w+)\s*=\s*(\d+)\s*;')


@dataclass(frozen=True)
class Layout:
    width: int
    height: int
    knobs: tuple
    switches: tuple

    def knob(self, name):
        return next(k for k in self.knobs if k.name == name)

    def switch(self, name):
        return next(s for s in self.switches if s.name == name)

    def knob_by_number(self, number):
        return next(k for k in self.knobs if k.number == number)


def load(path=LAYOUT_HEADER, table=TABLE_HEADER):
    """Parse the parameter rows, the panel constants, the value box and the
    controls (in the editor's creation order, which legends are placed in)."""
    global VALUE_BOX
    with open(path, encoding="utf-8") as f:
        layout = f.read()
    consts = {m.group(1): int(m.group(2)) for m in _CONST_RE.finditer(layout)}
    VALUE_BOX = (consts["valueBoxWidth"], consts["valueBoxHeight"], consts["valueBoxTop"])

    with open(table, encoding="utf-8") as f:
        text = f.read()
    rows = list(_ROW_RE.finditer(text))
    if len(rows) != 25:
        raise ValueError("expected 25 parameter rows in %s, found %d" % (table, len(rows)))

    enum = re.search(r'enum\s+Index\s*\{([^}]*)\}', re.sub(r'//[^\n]*', '', text)).group(1)
    names = [n.split("=")[0].strip() for n in enum.split(",")]

    knobs, switches = [], []
    for c in _CONTROL_RE.finditer(layout):
        index, component, knob_class, strip, x, y, w, h = c.groups()
        parameter, kind, start, span, unit, decimals = rows[names.index(index)].groups()
        x, y, w, h = int(x), int(y), int(w), int(h)
        if kind == "knob":
            knobs.append(Knob(component, knob_class, parameter, int(strip), x, y, w, h,
                              float(start), float(span), unit, int(decimals)))
        else:
            switches.append(Switch(component, parameter, x, y, w, h))

    if len(knobs) != 16 or sorted(k.number for k in knobs) != list(range(1, 17)):
        raise ValueError("expected sixteen knobs numbered 1..16 in " + path)
    if len(switches) != 7:
        raise ValueError("expected seven switches in " + path)

    return Layout(consts["width"], consts["height"], tuple(knobs), tuple(switches))


if __name__ == "__main__":
    for k in load().knobs:
        print(k.parameter, *k.scale_ends)
