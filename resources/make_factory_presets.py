#!/usr/bin/env python3
"""Writes KePresets.json, the factory presets, from the readable table below.

Run from this folder: python3 make_factory_presets.py
The file is written as the plug-in writes preset files: members in key order,
4-space indentation, UTF-8, "\\r\\n" line ends.
"""
import json
import pathlib
import re

# The version and the page address are written once, in the top-level CMakeLists.txt.
_BUILD = (pathlib.Path(__file__).resolve().parent.parent / "CMakeLists.txt").read_text(encoding="utf-8")
PAGE = re.search(r'set\(MRV_PRODUCT_PAGE_URL "([^"]+)"\)', _BUILD).group(1)
VERSION = re.search(r"project\(\w+ VERSION ([0-9.]+)", _BUILD).group(1)
DEFAULT_PRESET = "6b0e7c1a-3f52-4d8e-9a47-2c5d81f0b934"

# Short IDs and table defaults, by parameter index.
SHORT_IDS = ["power", "lc", "lcf", "lcs", "bf", "bg", "bs", "tf", "tg", "ts", "hc", "hcf",
             "hcs", "ma", "mm", "mg", "pm", "pml", "eqp", "hq", "bt", "tt", "ppig", "ppog"]
DEFAULTS = [1, 0, 20, 24, 200, 0, 50, 5000, 0, 50, 0, 20000, 24, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0, 0]

# Processing Mode: 0 Stereo, 1 Left Only, 2 Right Only, 3 Mid Only, 4 Side Only.
SECTIONS = [
    ("Basics", [
        ("Flat", DEFAULT_PRESET,
         "Every control at its starting point: a clean slate.", {}),
    ]),
    ("Mastering", [
        ("Gentle Lift", "fe17cc48-3da0-42de-8b0a-7a2b6153a0c1",
         "A soft smile for a finished mix: a little low weight, an open top, and the rumble below 25 Hz gone.",
         dict(lc=1, lcf=25, lcs=12, bf=90, bg=1, bs=40, tf=8000, tg=1.5, ts=40, ma=10, mg=-1, hq=1, eqp=50)),
        ("Warm Glue", "f8980eaf-6735-41be-aa01-e3bf24d25cb3",
         "Rounds off a bright mix: fuller low mids, slightly softer highs.",
         dict(bf=150, bg=1.5, bs=60, tf=7000, tg=-1, ts=30, mg=-0.5)),
        ("Open Top", "a607e169-e506-4680-8432-9429d30bc866",
         "More clarity and sheen for a dull master.",
         dict(tf=4000, tg=2, ts=35, ma=25, mg=-1.5, hq=1)),
    ]),
    ("Vocals", [
        ("Vocal Air", "87a9171b-2c95-416a-ab76-2aacb3a07efd",
         "Breathy top end for a lead vocal; the low cut clears plosives and stand noise.",
         dict(lc=1, lcf=90, lcs=18, bf=250, bg=-1.5, tf=10000, tg=3, ts=60, ma=40, mg=-1)),
        ("Vocal Presence", "8b18ab0a-ab98-410a-bf19-c45fe839855d",
         "Brings a voice forward in a busy mix.",
         dict(lc=1, lcf=100, lcs=12, tf=3000, tg=2.5, ts=30, mg=-1)),
    ]),
    ("Bass", [
        ("Tight Low End", "664aeccc-6eda-4954-a450-35b509b4ab93",
         "Removes sub rumble and low-mid mud so that kick and bass speak clearly.",
         dict(lc=1, lcf=30, lcs=24, bf=250, bg=-2, bs=60)),
        ("Bass Focus", "e1d3cc44-cb3c-470f-94f3-52a6f072797b",
         "Punch for a bass guitar or synth bass, with the sub region kept in check.",
         dict(lc=1, lcf=35, lcs=18, bf=80, bg=2, bs=30, mg=-1)),
    ]),
    ("Mid/Side", [
        ("Side Air Widen", "b6ef49e6-e2ee-4eac-9860-3035c64c2d81",
         "Side signal only: brighter edges and less low end at the sides, for a wider, cleaner image.",
         dict(pm=4, bg=-3, tf=6000, tg=3, ma=30)),
        ("Mono Lows", "f5664655-1cd9-4057-b05c-bb093d8f476a",
         "Side signal only: cuts the sides below 120 Hz so that the low end stays in the centre.",
         dict(pm=4, lc=1, lcf=120, lcs=24)),
        ("Mid Focus", "c6619ca9-f009-4811-8a47-56e77052f509",
         "Mid signal only: a firmer centre for vocal, kick and bass.",
         dict(pm=3, bf=100, bg=1.5, tf=3000, tg=1, mg=-0.5)),
    ]),
]


def url(values):
    pairs = [f"{SHORT_IDS[i]}={'%g' % values[i]}" for i in range(1, 24) if values[i] != DEFAULTS[i]]
    return f"{PAGE}/{VERSION}" + ("?" + "&".join(pairs) if pairs else "")


def preset(name, uuid, note, changes):
    unknown = set(changes) - set(SHORT_IDS)
    assert not unknown, unknown
    values = [changes.get(SHORT_IDS[i], DEFAULTS[i]) for i in range(24)]
    return {"name": name, "note": note, "url": url(values), "uuid": uuid,
            "values": {str(i): v for i, v in enumerate(values)}}


root = {"PW3X": {
    "favorite": DEFAULT_PRESET,
    "sections": [{"section": title, "about": f"{title} presets.\n",
                  "presets": [preset(*p) for p in presets]} for title, presets in SECTIONS],
}}
text = json.dumps(root, indent=4, sort_keys=True, ensure_ascii=False, separators=(",", ": "))
with open("KePresets.json", "w", encoding="utf-8", newline="\r\n") as out:
    out.write(text)
