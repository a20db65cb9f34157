#!/usr/bin/env python3
"""Writes KeDrawing.json.gz, the drawing document embedded in the editor.

Usage: make_drawing.py OUTPUT.json.gz

The document holds, for English, every key the editor reads: the pane
backgrounds, group labels, parameter labels and backgrounds, the drawn value
texts of the choice parameters and the HUD texts, each element with a light
("default") and a dark variant. Geometry follows the parameter table
(params/ParameterTable.cpp). The gzip stream carries no time stamp, so the
output depends on this script alone.
"""
import gzip
import hashlib
import json
import sys

LIGHT_BG, DARK_BG = 0xFFF4F5F7, 0xFF1B1D21
LIGHT_PANEL, DARK_PANEL = 0xFFFFFFFF, 0xFF24272C
LIGHT_EDGE, DARK_EDGE = 0xFFD5D9DF, 0xFF3A3F47

# Control rectangles (x, y, width, height) of the parameter table, by index.
BOUNDS = {
    0: (495, 219, 52, 52), 1: (0, 176, 137, 36), 2: (0, 212, 137, 70), 3: (0, 282, 137, 70),
    4: (0, 36, 175, 70), 5: (175, 36, 70, 140), 6: (0, 106, 175, 70), 7: (315, 36, 175, 70),
    8: (245, 36, 70, 140), 9: (315, 106, 175, 70), 10: (353, 176, 137, 36), 11: (353, 212, 137, 70),
    12: (353, 282, 137, 70), 13: (137, 212, 72, 140), 14: (209, 212, 72, 140), 15: (281, 212, 72, 140),
    16: (552, 36, 170, 64), 17: (686, 0, 36, 36), 18: (552, 136, 170, 186), 19: (556, 382, 30, 22),
    20: (0, 0, 245, 36), 21: (245, 0, 245, 36), 22: (607, 382, 42, 21), 23: (649, 382, 42, 21),
}
ADVANCED = {16, 17, 18, 19, 22, 23}


def rect_path(x, y, w, h):
    return {"sk_pts": [[x, y], [x + w, y], [x + w, y + h], [x, y + h]], "sk_verbs": [0, 1, 1, 1, 5]}


def panel(x, y, w, h, tag):
    element = {"tag": tag, "bounds": [x, y, w, h],
               "default": {"fill": ["f", LIGHT_PANEL], "stroke": [LIGHT_EDGE, 1]},
               "dark": {"fill": ["f", DARK_PANEL], "stroke": [DARK_EDGE, 1]}}
    element.update(rect_path(x + 0.5, y + 0.5, w - 1, h - 1))
    return element


def background(w, h):
    element = {"tag": "background", "bounds": [0, 0, w, h],
               "default": {"fill": ["f", LIGHT_BG]}, "dark": {"fill": ["f", DARK_BG]}}
    element.update(rect_path(0, 0, w, h))
    return element


def document():
    basic = [background(552, 404)] + [panel(*BOUNDS[i], "control") for i in sorted(BOUNDS) if i not in ADVANCED]
    advanced = [background(170, 404)] + [panel(BOUNDS[i][0] - 552, *BOUNDS[i][1:], "control")
                                         for i in sorted(ADVANCED)]
    doc = {
        "bg": basic,
        "bg-adv": advanced,
        "clump-labels": {"en": []},
        "clump-labels-adv": {"en": []},
        "param-labels": {str(i): {"en": []} for i in range(24)},
        "param-bgs": {str(i): [] for i in range(24) if i != 17},
        "param-string-translations": {str(p): {str(v): {"en": []} for v in range(n)}
                                      for p, n in ((0, 2), (16, 5), (17, 2), (19, 2))},
        "hud-controls": {"0": {str(v): {"en": []} for v in range(5)}},
        "flags": {"arm": []},
    }
    body = json.dumps(doc, sort_keys=False, separators=(",", ":"))
    doc["md5"] = hashlib.md5(body.encode()).hexdigest()
    return doc


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    text = json.dumps(document(), separators=(",", ":")).encode()
    with open(sys.argv[1], "wb") as out:
        out.write(gzip.compress(text, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
