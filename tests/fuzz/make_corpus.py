#!/usr/bin/env python3
"""Writes the saved-state fuzzer's seed corpus into corpus/ beside this file:
valid blobs and every kind of damage a stored project may bring. Run it again
after changing it; the files are kept in the repository. Files named found-*
are inputs the fuzzer found that once failed; this script leaves them alone."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")

NAMES = ["LowFreq", "LowGain", "LowMidFreq", "LowMidGain", "LowMidQ", "MidFreq", "MidGain", "MidQ",
         "HighMidFreq", "HighMidGain", "HighMidQ", "HighFreq", "HighGain", "Outgain", "Bypass",
         "LMF_In", "MF_In", "HMF_In", "LPHP_In", "Lowcut_In", "LF_In", "Highcut_In", "HF_In",
         "HighpassFreq", "LowpassFreq"]
DEFAULTS = ["0.1852", "0.5", "0.5", "0.5", "0.3023", "0.5", "0.5", "0.3023", "0.5", "0.5", "0.3023",
            "0.5", "0.5", "0.5", "0.0", "1.0", "1.0", "1.0", "0.0", "1.0", "1.0", "1.0", "1.0",
            "0.05684210526315789", "1.0"]
DECLARATION = '<?xml version="1.0" encoding="UTF-8"?> '
MAGIC = 0x21324356


def blob(text, length=None, magic=MAGIC):
    data = text.encode("utf-8") if isinstance(text, str) else text
    if length is None:
        length = len(data)
    return struct.pack("<II", magic, length & 0xFFFFFFFF) + data + b"\0"


def element(values=None, program="0", tag="MYPLUGINSETTINGS", extra=""):
    values = values or {}
    attributes = "".join(' %s="%s"' % (n, values.get(n, d)) for n, d in zip(NAMES, DEFAULTS))
    program_part = "" if program is None else ' current_program="%s"' % program
    return DECLARATION + "<%s%s%s%s/>" % (tag, attributes, program_part, extra)


def main():
    os.makedirs(OUT, exist_ok=True)
    fresh = blob(element())
    seeds = {
        "valid-fresh": fresh,
        "valid-edited": blob(element({"MidFreq": "0.2000000029802322", "Bypass": "1.0", "LPHP_In": "1.0",
                                      "HighpassFreq": "1.0e-06"}, program="7")),
        "valid-no-declaration": blob(element()[len(DECLARATION):]),
        "valid-few-attributes": blob(DECLARATION + '<MYPLUGINSETTINGS MidGain="0.75" current_program="2"/>'),
        "truncated-header": fresh[:6],
        "truncated-after-header": fresh[:8],
        "truncated-in-text": fresh[:200],
        "truncated-last-byte": fresh[:-1],
        "wrong-magic": blob(element(), magic=0x21324357),
        "length-too-long": blob(element(), length=len(element()) + 100),
        "length-too-short": blob(element(), length=40),
        "length-zero": blob(element(), length=0),
        "length-huge": blob(element(), length=0xFFFFFFFF),
        "other-tag": blob(element(tag="OTHERSETTINGS")),
        "lower-case-tag": blob(element(tag="mypluginsettings")),
        "value-nan": blob(element({"LowGain": "nan", "MidGain": "NaN"})),
        "value-1e999": blob(element({"LowGain": "1e999", "MidGain": "-1e999"})),
        "value-minus-zero": blob(element({"LowGain": "-0", "Bypass": "-0.0"})),
        "value-abc": blob(element({"LowGain": "abc", "MidQ": "0.5abc", "HighGain": ""})),
        "value-out-of-range": blob(element({"LowGain": "1.0000001", "MidGain": "-0.5", "Outgain": "2"})),
        "value-hex-and-comma": blob(element({"LowGain": "0x1p-1", "MidGain": "0,5"})),
        "program-huge": blob(element(program="99999999999999999999")),
        "program-int-max": blob(element(program="2147483647")),
        "program-negative": blob(element(program="-1")),
        "program-int-min": blob(element(program="-2147483648")),
        "program-ten": blob(element(program="10")),
        "program-not-a-number": blob(element(program="three")),
        "program-missing": blob(element(program=None)),
        "duplicated-attributes": blob(element(extra=' MidGain="0.9" MidGain="0.1" current_program="4"')),
        "very-long-value": blob(element({"MidGain": "0." + "3" * 20000})),
        "very-long-attribute-name": blob(element(extra=' %s="0.5"' % ("A" * 20000))),
        "deep-nesting-inside": blob(DECLARATION + '<MYPLUGINSETTINGS MidGain="0.25">' + "<a>" * 3000
                                    + "</a>" * 3000 + "</MYPLUGINSETTINGS>"),
        "deep-nesting-unclosed": blob(DECLARATION + "<MYPLUGINSETTINGS>" + "<a>" * 3000),
        "entities-and-cdata": blob(DECLARATION + '<MYPLUGINSETTINGS MidGain="&#48;.&#55;5" LowGain="&amp;">'
                                   "<![CDATA[x]]><!-- c --></MYPLUGINSETTINGS>"),
        "doctype": blob('<?xml version="1.0"?><!DOCTYPE x [<!ENTITY e "0.5">]><MYPLUGINSETTINGS MidGain="&e;"/>'),
        "utf8-bom-and-unicode": blob(b"\xef\xbb\xbf" + element({"MidGain": "0.5\u00a0"}).encode("utf-8")),
        "invalid-utf8": blob(DECLARATION.encode() + b'<MYPLUGINSETTINGS MidGain="0.5\xff\xfe\xc0"/>'),
        "embedded-zero": blob(element()[:100].encode() + b"\0" + element()[100:].encode()),
        "empty": b"",
        "plain-text": b"MidGain=0.5",
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print("wrote %d seeds to %s" % (len(seeds), OUT))


if __name__ == "__main__":
    main()
