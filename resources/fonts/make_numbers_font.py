#!/usr/bin/env python3
"""Writes MrvNumbersCompressed.ttf, the embedded numbers and units face.

Usage: make_numbers_font.py BASE.ttf OUTPUT.ttf

BASE.ttf is Debian's DejaVu Sans Condensed (fonts-dejavu-core, whose licence
allows embedding). Every glyph of it is kept, and the unit texts the controls
show in place of letters get one private-use glyph each, made of the base
font's own letters placed side by side and squeezed, so a unit takes little
room and looks the same in every language:

  general column U+E800..: letters at 80 % height, 72 % width;
  set 1 U+EB00..: small, 62 % both ways (beside large values);
  set 2 U+EC00..: narrow, 80 % height, 55 % width (tight columns).

The glyphs are composites that point at the letters, so they inherit their
outlines exactly. The output does not depend on the time it was made.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph, GlyphComponent

# Unit text and its code point in the general column, set 1 and set 2 (None: no glyph).
UNITS = [
    ("dB/Oct", 0xE800, 0xEB00, 0xEC00),
    ("kHz", 0xE801, 0xEB01, 0xEC01),
    ("Hz", 0xE802, 0xEB02, 0xEC02),
    ("dB", 0xE803, 0xEB03, 0xEC03),
    ("%", 0xE804, 0xEB04, 0xEC04),
    ("s", 0xE805, 0xEB05, 0xEC05),
    ("ms", 0xE806, 0xEB06, 0xEC06),
    ("BPM", 0xE808, None, None),
    ("\u00d7", 0xE809, None, None),  # the "x" unit: a multiplication sign
]

# (x scale, y scale) of each column.
SCALES = [(0.72, 0.80), (0.62, 0.62), (0.55, 0.80)]
# Letters of a squeezed unit stand a little closer than their advances.
TRACKING = -0.02


def add_unit_glyph(font, text, code, scale):
    cmap = font.getBestCmap()
    glyf, hmtx = font["glyf"], font["hmtx"]
    units_per_em = font["head"].unitsPerEm
    sx, sy = scale
    glyph = Glyph()
    glyph.numberOfContours = -1
    glyph.components = []
    x = 0.0
    for ch in text:
        name = cmap[ord(ch)]
        component = GlyphComponent()
        component.glyphName = name
        component.x, component.y = round(x), 0
        component.flags = 0
        component.transform = [[sx, 0.0], [0.0, sy]]
        glyph.components.append(component)
        x += hmtx[name][0] * sx + TRACKING * units_per_em
    glyph_name = "uni%04X" % code
    font.setGlyphOrder(font.getGlyphOrder() + [glyph_name])
    glyf[glyph_name] = glyph
    advance = round(x - TRACKING * units_per_em)
    hmtx[glyph_name] = (advance, 0)
    for table in font["cmap"].tables:
        if table.isUnicode():
            table.cmap[code] = glyph_name


def main(base_path, output_path):
    font = TTFont(base_path, recalcTimestamp=False)
    for text, *codes in UNITS:
        for code, scale in zip(codes, SCALES):
            if code is not None:
                add_unit_glyph(font, text, code, scale)
    font["glyf"].glyphOrder = font.getGlyphOrder()
    font.save(output_path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
