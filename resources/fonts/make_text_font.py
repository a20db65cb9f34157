#!/usr/bin/env python3
"""Writes the installed variable text font (".textv.1").

Usage: make_text_font.py INTER.var.ttf OUTPUT

The editor's text font needs three axes: weight 'wght', width 'wdth' and
slant 'slnt'. Debian's Inter (fonts-inter-variable) has weight and slant;
this script adds a width axis from 50 to 100 (the default) that narrows
every outline horizontally, so 'wdth' 50 is exactly half as wide:

- one new variation moves every point, component offset and the advance's
  phantom point by -x/2 at 'wdth' 50;
- for every existing weight or slant variation a companion narrows its
  deltas the same way, so the narrowing also holds at every weight;
- the horizontal metrics variations (HVAR) are dropped, so advances come
  from the phantom points and narrow with the outlines; the kerning's
  variation regions gain the axis without depending on it.

The output does not depend on the time it was made.
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._f_v_a_r import Axis
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.varLib.iup import iup_delta

NARROWEST = 50.0
SHRINK = 1.0 - NARROWEST / 100.0  # share of each x coordinate removed at the narrowest
NARROW_REGION = (-1.0, -1.0, 0.0)  # normalised: full at 'wdth' 50, none at 100


def add_width_axis(font):
    axis = Axis()
    axis.axisTag = "wdth"
    axis.minValue, axis.defaultValue, axis.maxValue = NARROWEST, 100.0, 100.0
    axis.axisNameID = font["name"].addMultilingualName({"en": "Width"}, font, minNameID=256)
    font["fvar"].axes.append(axis)
    for instance in font["fvar"].instances:
        instance.coordinates["wdth"] = 100.0


def narrow(deltas):
    return [(round(-SHRINK * dx), 0) for dx, _ in deltas]


def add_width_variations(font):
    glyf, gvar = font["glyf"], font["gvar"]
    metrics = font["hmtx"].metrics
    for name in font.getGlyphOrder():
        coords, controls = glyf._getCoordinatesAndControls(name, metrics)
        # Contour ends without the four phantom points; each component's offset is its own.
        if controls.numberOfContours > 0:
            ends = list(controls.endPts)
        else:
            ends = list(range(len(coords) - 4))
        variations = gvar.variations.get(name, [])
        added = [TupleVariation({"wdth": NARROW_REGION}, narrow(list(coords)))]
        for variation in variations:
            full = iup_delta(variation.coordinates, coords, ends)
            axes = dict(variation.axes)
            axes["wdth"] = NARROW_REGION
            added.append(TupleVariation(axes, narrow(full)))
        gvar.variations[name] = variations + added


def widen_region_lists(font):
    if "GDEF" not in font or not getattr(font["GDEF"].table, "VarStore", None):
        return
    regions = font["GDEF"].table.VarStore.VarRegionList
    for region in regions.Region:
        independent = otTables.VarRegionAxis()
        independent.StartCoord, independent.PeakCoord, independent.EndCoord = 0.0, 0.0, 0.0
        region.VarRegionAxis.append(independent)
    regions.RegionAxisCount = len(font["fvar"].axes)


def main(source, output):
    font = TTFont(source, recalcTimestamp=False)
    for table in ("glyf", "gvar", "GDEF", "GPOS"):  # read while they match the old axes
        font[table].ensureDecompiled() if hasattr(font[table], "ensureDecompiled") else None
    add_width_axis(font)
    add_width_variations(font)
    widen_region_lists(font)
    for table in ("HVAR", "STAT", "DSIG"):
        if table in font:
            del font[table]
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
