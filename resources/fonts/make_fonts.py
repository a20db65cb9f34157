#!/usr/bin/env python3
"""Makes the editor's fonts from Debian's free fonts and our own symbol drawings.

Usage:
  make_fonts.py embedded DIR   MrvNumbersCompressed.ttf, PluginSymbols.otf,
                               CustomEmbedFont.ttf and their licence files
  make_fonts.py installed DIR  .textv.1, .textvi.1, .text2v.1 and their licences

The numbers font is Inter (variable, 'wght' and 'slnt' kept) cut down to the
characters values are written in, with the features the text styles ask for
('tnum', 'ss01', 'kern'), plus every private-use glyph, because the editor
draws its toolbar and unit glyphs in that font. The symbol font carries the
same private-use glyphs as CFF outlines and the side column's "A" and "D".
The embed font is DejaVu Sans cut to European scripts. The installed text
fonts are Inter and Inter Italic with a width axis added by
make_text_font.py, since the text styles ask for widths Inter lacks.

Every output depends on its inputs alone: time stamps are fixed and fontTools
writes tables in a fixed order, so a second run gives the same bytes.
"""
import logging
import os
import shutil
import sys

from fontTools import subset
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

sys.dont_write_bytecode = True   # keep the source tree free of caches
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_text_font  # noqa: E402
import symbols  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
INTER = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf"
INTER_ITALIC = "/usr/share/fonts/truetype/inter-vf/Inter-italic.var.ttf"
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LICENCES = {
    "Inter-LICENSE": "/usr/share/doc/fonts-inter-variable/copyright",
    "DejaVu-LICENSE": "/usr/share/doc/fonts-dejavu-core/copyright",
}
# 2024-01-01 in the font epoch (seconds since 1904): a fixed stamp keeps builds byte-identical.
FIXED_TIME = 3787041600

# What values, units and short texts are written in.
NUMBER_TEXT = "".join(chr(c) for c in range(0x20, 0x7F)) + "".join(chr(c) for c in range(0xA0, 0x100)) \
    + "\u2212\u2013\u2014\u2018\u2019\u201C\u201D\u2022\u2026\u2030\u2190\u2191\u2192\u2193\u221E\u2248\u2260\u2264\u2265"
NUMBER_FEATURES = ["kern", "tnum", "pnum", "ss01", "case", "zero", "ccmp", "locl", "mark", "mkmk"]
EMBED_TEXT = "".join(chr(c) for c in range(0x20, 0x7F)) + "".join(chr(c) for c in range(0xA0, 0x250)) \
    + "".join(chr(c) for c in range(0x370, 0x3D0)) + "".join(chr(c) for c in range(0x2010, 0x2040)) \
    + "".join(chr(c) for c in range(0x2190, 0x2196)) + "\u2212\u221E\u2248\u2260\u2264\u2265\u20AC"

UNIT_WEIGHT = 600
UNIT_SCALES = {0: (0.62, 0.0), 1: (0.5, 1.0), 2: (0.5, 0.0)}   # set -> (size, raised to the cap height?)


def fix_times(font):
    font.recalcTimestamp = False
    font["head"].created = FIXED_TIME
    font["head"].modified = FIXED_TIME


def set_names(font, family, style="Regular"):
    """Our fonts are modified versions: they carry their own family name."""
    name = font["name"]
    keep = {0, 13, 14}   # copyright and licence records stay
    name.names = [n for n in name.names if n.nameID in keep or n.nameID > 255]
    ps = (family + "-" + style).replace(" ", "")
    for name_id, text in ((1, family), (2, style), (3, ps), (4, family + " " + style), (6, ps)):
        name.setName(text, name_id, 3, 1, 0x409)


class UnitSetter:
    """Sets a unit's letters from Inter at UNIT_WEIGHT into a pen, on a 1000-unit em."""

    def __init__(self):
        self.font = TTFont(INTER)
        self.cmap = self.font.getBestCmap()
        self.glyphs = self.font.getGlyphSet(location={"wght": UNIT_WEIGHT})
        self.units = self.font["head"].unitsPerEm
        self.cap = self.font["OS/2"].sCapHeight

    def draw(self, text, unit_set, pen):
        """Draws the unit and returns its advance (1000-unit em)."""
        size, raised = UNIT_SCALES[unit_set]
        scale = size * symbols.EM / self.units
        lift = raised * (self.cap - self.cap * size) * symbols.EM / self.units
        x = 30.0
        for c in text:
            glyph = self.glyphs[self.cmap[ord(c)]]
            glyph.draw(TransformPen(pen, (scale, 0, 0, scale, x, lift)))
            x += glyph.width * scale
        return round(x + 30)


def all_glyphs(units):
    """Code point -> (glyph name, draw(pen) -> None, advance) on the 1000-unit em."""
    result = {}
    for cp, (name, outline, advance) in symbols.ICON_GLYPHS.items():
        result[cp] = (name, outline.draw, advance)
    for cp, (text, unit_set) in symbols.UNIT_GLYPHS.items():
        advance = units.draw(text, unit_set, BoundsPen(None))
        result[cp] = ("unit%04X" % cp, lambda pen, t=text, s=unit_set: units.draw(t, s, pen), advance)
    return result


def add_private_glyphs(font, glyphs):
    """Adds the private-use glyphs to a TrueType font as quadratic outlines, scaled to its em."""
    scale = font["head"].unitsPerEm / symbols.EM
    glyf, hmtx = font["glyf"], font["hmtx"]
    order = list(font.getGlyphOrder())
    for cp in sorted(glyphs):
        name, draw, advance = glyphs[cp]
        name = "pua." + name if name in glyf else name
        pen = TTGlyphPen(None)
        draw(TransformPen(Cu2QuPen(pen, max_err=1.0, reverse_direction=True), (scale, 0, 0, scale, 0, 0)))
        glyph = pen.glyph()
        glyph.recalcBounds(glyf)
        order.append(name)
        glyf.glyphs[name] = glyph
        hmtx.metrics[name] = (round(advance * scale), getattr(glyph, "xMin", 0))
        if "gvar" in font:
            font["gvar"].variations[name] = []
        for table in font["cmap"].tables:
            if table.isUnicode() and (table.format in (12, 13) or cp <= 0xFFFF):
                table.cmap[cp] = name
    font.setGlyphOrder(order)
    glyf.glyphOrder = order


def numbers_font(out, units):
    options = subset.Options()
    options.layout_features = NUMBER_FEATURES
    options.name_IDs = [0, 13, 14]
    options.notdef_outline = True
    options.drop_tables += ["DSIG", "HVAR"]
    font = TTFont(INTER, recalcTimestamp=False)
    sub = subset.Subsetter(options)
    sub.populate(text=NUMBER_TEXT)
    sub.subset(font)
    # Without HVAR the advances follow the outlines' phantom points, which the
    # added glyphs leave still.
    add_private_glyphs(font, all_glyphs(units))
    set_names(font, "Mrv Numbers")
    fix_times(font)
    font.save(out)


def symbol_font(out, units):
    glyphs = all_glyphs(units)
    for cp, (name, outline, advance) in symbols.LETTER_GLYPHS.items():
        glyphs[cp] = (name, outline.draw, advance)
    order = [".notdef"] + [glyphs[cp][0] for cp in sorted(glyphs)]
    charstrings, metrics = {}, {}
    notdef = T2CharStringPen(500, None)
    symbols.Outline().rect(50, 0, 400, 700).rect(100, 50, 300, 600, hole=True).draw(notdef)
    charstrings[".notdef"], metrics[".notdef"] = notdef.getCharString(), (500, 50)
    for cp in sorted(glyphs):
        name, draw, advance = glyphs[cp]
        pen, bounds = T2CharStringPen(advance, None), BoundsPen(None)
        draw(pen)
        draw(bounds)
        charstrings[name] = pen.getCharString()
        metrics[name] = (advance, round(bounds.bounds[0]) if bounds.bounds else 0)
    fb = FontBuilder(symbols.EM, isTTF=False)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: glyphs[cp][0] for cp in glyphs})
    fb.setupCFF("MrvPluginSymbols-Regular", {"FullName": "Mrv Plugin Symbols"}, charstrings, {})
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=900, descent=-200)
    fb.setupNameTable({"familyName": "Mrv Plugin Symbols", "styleName": "Regular",
                       "copyright": "Drawn for Mrv Plinthwave 3; unit lettering from Inter (OFL-1.1)",
                       "licenseDescription": "SIL Open Font License 1.1"})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-200, usWinAscent=900, usWinDescent=200,
                sCapHeight=symbols.CAP_HEIGHT, sxHeight=540, achVendID="MRVN", fsType=0)
    fb.setupPost()
    fix_times(fb.font)
    fb.save(out)


def embed_font(out):
    options = subset.Options()
    options.name_IDs = [0, 13, 14]
    options.notdef_outline = True
    options.drop_tables += ["DSIG"]
    options.hinting = False
    font = TTFont(DEJAVU, recalcTimestamp=False)
    sub = subset.Subsetter(options)
    sub.populate(text=EMBED_TEXT)
    sub.subset(font)
    set_names(font, "Mrv Embed")
    fix_times(font)
    font.save(out)


def copy_licences(directory, names):
    for name in names:
        shutil.copyfile(LICENCES[name], os.path.join(directory, name))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("embedded", "installed"):
        sys.exit(__doc__)
    kind, directory = sys.argv[1], sys.argv[2]
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)   # tables it drops are expected
    os.makedirs(directory, exist_ok=True)
    if kind == "embedded":
        units = UnitSetter()
        numbers_font(os.path.join(directory, "MrvNumbersCompressed.ttf"), units)
        symbol_font(os.path.join(directory, "PluginSymbols.otf"), units)
        embed_font(os.path.join(directory, "CustomEmbedFont.ttf"))
        copy_licences(directory, ["Inter-LICENSE", "DejaVu-LICENSE"])
        shutil.copyfile(os.path.join(HERE, "PluginSymbols-LICENSE"), os.path.join(directory, "PluginSymbols-LICENSE"))
    else:
        make_text_font.main(INTER, os.path.join(directory, ".textv.1"))
        make_text_font.main(INTER_ITALIC, os.path.join(directory, ".textvi.1"))
        shutil.copyfile(DEJAVU, os.path.join(directory, ".text2v.1"))
        copy_licences(directory, ["Inter-LICENSE", "DejaVu-LICENSE"])


if __name__ == "__main__":
    main()
