#!/usr/bin/env python3
"""Writes KeDrawing.json.gz, the drawing document embedded in the editor.

Usage: make_drawing.py CONTENT.json OUTPUT.json.gz

CONTENT.json (content.json beside this script) says what the drawings say and
in which colours; this script lays them out on the control rectangles of the
parameter table, turns text into vector outlines (fontTools, from Debian's
python3-fonttools, over the free Inter variable font) and writes the document
with a light ("default") and a dark variant of every element. The gzip stream
carries no time stamp, so the output depends on its inputs alone.

Text is set glyph by glyph from the font's advances and its pair kerning (the
default master's values), which is enough for the English labels embedded
here; languages that need shaping come with the translations file.
"""
import gzip
import hashlib
import json
import sys

from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont

# Control rectangle and value area (x, y, width, height) of each parameter,
# as in params/ParameterTable.cpp; the value area is relative to the control.
CONTROLS = {
    0: ((495, 219, 52, 52), (3, 3, 46, 46)),
    1: ((0, 176, 137, 36), (118, 1, 17, 34)),
    2: ((0, 212, 137, 70), (12, 16, 113, 26)),
    3: ((0, 282, 137, 70), (12, 16, 113, 26)),
    4: ((0, 36, 175, 70), (25, 0, 125, 60)),
    5: ((175, 36, 70, 140), (0, 18, 70, 89)),
    6: ((0, 106, 175, 70), (25, 0, 125, 60)),
    7: ((315, 36, 175, 70), (25, 0, 125, 60)),
    8: ((245, 36, 70, 140), (0, 18, 70, 89)),
    9: ((315, 106, 175, 70), (25, 0, 125, 60)),
    10: ((353, 176, 137, 36), (2, 1, 17, 34)),
    11: ((353, 212, 137, 70), (12, 16, 113, 26)),
    12: ((353, 282, 137, 70), (12, 16, 113, 26)),
    13: ((137, 212, 72, 140), (0, 18, 72, 89)),
    14: ((209, 212, 72, 140), (0, 18, 72, 89)),
    15: ((281, 212, 72, 140), (0, 18, 72, 89)),
    16: ((552, 36, 170, 64), (17, 13, 136, 26)),
    17: ((686, 0, 36, 36), (3, 3, 30, 30)),
    18: ((552, 136, 170, 186), (0, 18, 170, 135)),
    19: ((556, 382, 30, 22), (0, 2, 30, 18)),
    20: ((0, 0, 245, 36), (2, 1, 17, 34)),
    21: ((245, 0, 245, 36), (226, 1, 17, 34)),
    22: ((607, 382, 42, 21), (3, 3, 36, 15)),
    23: ((649, 382, 42, 21), (3, 3, 36, 15)),
}
TOGGLES = {1, 10, 20, 21}
# Sliders on a vertical axis (kind 0, axis V in the table). Their thumb, 20
# high, reaches 10 units past the value area's ends, so a label in the band
# above would hide under it at the top of the range: theirs goes to the bottom
# of the control, on the line of the horizontal sliders' labels.
VERTICAL_SLIDERS = {5, 8, 13, 14, 15, 18}
THUMB_REACH = 10
# Value areas that a display element draws into (the bass, treble and air
# indicators and the output meter). The editor composites the controls' layers
# over the display, so their wells belong to the pane background beneath it.
UNDER_DISPLAY = {5, 8, 13, 15}
BASIC_WIDTH, ADVANCED_WIDTH, HEIGHT = 552, 170, 404
BAND_TOP = 382   # the banner row: toolbar 2 of the task-button table
ACCENT_INSET = 3  # the group accent's distance from the group's top edge
# Controls that sit in the banner row (HQ Mode and the two gain fields).
ON_BAND = {19, 22, 23}
# Value areas whose value drawing is their whole box ("HQ Mode"'s pill, on and
# off): a well beneath showed as a second box inside the off state's outline.
OWN_BOX = {19}
ADVANCED_X = 552
# Messages the preset browser shows above its list: set line by line as the
# texts give their lines, in a box this wide from (0, 0) (the browser's width
# less the star column, the scroll bar and a margin).
MESSAGE_WIDTH = 446
MESSAGE_FIRST_LINE, MESSAGE_LINE = 19, 16

KAPPA = 0.5522847498  # cubic control distance of a quarter circle


def colour(text):
    """'#RRGGBB' or '#AARRGGBB' to the ARGB number the document stores."""
    digits = text.lstrip("#")
    if len(digits) == 6:
        digits = "FF" + digits
    return int(digits, 16)


def with_alpha(argb, alpha):
    return (argb & 0x00FFFFFF) | (round(alpha * 255) << 24)


class Shape:
    """Points and verbs in the document's numbering: 0 move, 1 line, 2 quad, 4 cubic, 5 close."""

    def __init__(self):
        self.points, self.verbs = [], []

    def move(self, x, y):
        self.points.append([round(x, 3), round(y, 3)])
        self.verbs.append(0)

    def line(self, x, y):
        self.points.append([round(x, 3), round(y, 3)])
        self.verbs.append(1)

    def quad(self, x1, y1, x2, y2):
        self.points += [[round(x1, 3), round(y1, 3)], [round(x2, 3), round(y2, 3)]]
        self.verbs.append(2)

    def cubic(self, x1, y1, x2, y2, x3, y3):
        self.points += [[round(x1, 3), round(y1, 3)], [round(x2, 3), round(y2, 3)], [round(x3, 3), round(y3, 3)]]
        self.verbs.append(4)

    def close(self):
        self.verbs.append(5)

    def rounded_rect(self, x, y, w, h, r):
        r = min(r, w / 2, h / 2)
        k = r * (1 - KAPPA)
        self.move(x + r, y)
        self.line(x + w - r, y)
        self.cubic(x + w - k, y, x + w, y + k, x + w, y + r)
        self.line(x + w, y + h - r)
        self.cubic(x + w, y + h - k, x + w - k, y + h, x + w - r, y + h)
        self.line(x + r, y + h)
        self.cubic(x + k, y + h, x, y + h - k, x, y + h - r)
        self.line(x, y + r)
        self.cubic(x, y + k, x + k, y, x + r, y)
        self.close()
        return self

    def rect(self, x, y, w, h):
        self.move(x, y)
        self.line(x + w, y)
        self.line(x + w, y + h)
        self.line(x, y + h)
        self.close()
        return self

    def circle(self, cx, cy, r):
        return self.rounded_rect(cx - r, cy - r, 2 * r, 2 * r, r)

    def keys(self):
        return {"sk_pts": self.points, "sk_verbs": self.verbs}


class OutlinePen(BasePen):
    """Glyph outlines (font units, y up) into a Shape (editor units, y down)."""

    def __init__(self, glyph_set, shape, x, baseline, scale):
        super().__init__(glyph_set)
        self.shape, self.x, self.baseline, self.scale = shape, x, baseline, scale

    def _map(self, p):
        return self.x + p[0] * self.scale, self.baseline - p[1] * self.scale

    def _moveTo(self, p):
        self.shape.move(*self._map(p))

    def _lineTo(self, p):
        self.shape.line(*self._map(p))

    def _qCurveToOne(self, p1, p2):
        self.shape.quad(*self._map(p1), *self._map(p2))

    def _curveToOne(self, p1, p2, p3):
        self.shape.cubic(*self._map(p1), *self._map(p2), *self._map(p3))

    def _closePath(self):
        self.shape.close()

    def _endPath(self):
        pass


class PairKerning:
    """The 'kern' feature's pair adjustments (GPOS lookup type 2), in font units."""

    def __init__(self, font):
        self.lookups = []
        if "GPOS" not in font:
            return
        gpos = font["GPOS"].table
        features = set()
        for script in gpos.ScriptList.ScriptRecord:
            systems = [script.Script.DefaultLangSys] + [r.LangSys for r in script.Script.LangSysRecord]
            for system in systems:
                if system is not None:
                    features.update(system.FeatureIndex)
        indices = set()
        for i in features:
            record = gpos.FeatureList.FeatureRecord[i]
            if record.FeatureTag == "kern":
                indices.update(record.Feature.LookupListIndex)
        for i in sorted(indices):
            lookup = gpos.LookupList.Lookup[i]
            tables = [t.ExtSubTable if lookup.LookupType == 9 else t for t in lookup.SubTable]
            tables = [t for t in tables if t.LookupType == 2]
            if tables:
                self.lookups.append(tables)

    @staticmethod
    def _x_advance(value):
        return (getattr(value, "XAdvance", 0) or 0) if value is not None else 0

    def _apply(self, tables, left, right):
        # Within one lookup the first subtable that applies decides.
        for table in tables:
            coverage = table.Coverage.glyphs
            if left not in coverage:
                continue
            if table.Format == 1:
                for record in table.PairSet[coverage.index(left)].PairValueRecord:
                    if record.SecondGlyph == right:
                        return self._x_advance(record.Value1)
            elif table.Format == 2:
                first = table.ClassDef1.classDefs.get(left, 0)
                second = table.ClassDef2.classDefs.get(right, 0)
                return self._x_advance(table.Class1Record[first].Class2Record[second].Value1)
        return 0

    def __call__(self, left, right):
        return sum(self._apply(tables, left, right) for tables in self.lookups)


class Typesetter:
    def __init__(self, path):
        self.font = TTFont(path)
        self.cmap = self.font.getBestCmap()
        self.units = self.font["head"].unitsPerEm
        self.kerning = PairKerning(self.font)
        self.sets = {}
        os2 = self.font["OS/2"]
        self.cap_height = getattr(os2, "sCapHeight", 0) or 0.7 * self.units

    def _advances(self, text, weight, scale, tracking_units):
        """Each glyph's name and the pen advance after it."""
        glyphs = self._glyphs(weight)
        names = [self.cmap[ord(c)] for c in text]
        result = []
        for i, name in enumerate(names):
            advance = glyphs[name].width
            if i + 1 < len(names):
                advance += self.kerning(name, names[i + 1]) + tracking_units
            result.append((name, advance * scale))
        return result

    def _glyphs(self, weight):
        if weight not in self.sets:
            self.sets[weight] = self.font.getGlyphSet(location={"wght": weight})
        return self.sets[weight]

    def measure(self, text, size, weight, tracking=0.0):
        scale = size / self.units
        return sum(advance for _, advance in self._advances(text, weight, scale, tracking * self.units))

    def outline(self, text, size, weight, x, baseline, tracking=0.0):
        """The text's outlines with the first glyph's origin at (x, baseline)."""
        glyphs = self._glyphs(weight)
        scale = size / self.units
        shape = Shape()
        for name, advance in self._advances(text, weight, scale, tracking * self.units):
            glyphs[name].draw(OutlinePen(glyphs, shape, x, baseline, scale))
            x += advance
        return shape

    def cap(self, size):
        return self.cap_height * size / self.units


class Builder:
    def __init__(self, content):
        self.content = content
        self.type = Typesetter(content["fonts"]["text"])
        self.light = {k: colour(v) for k, v in content["palette"]["default"].items()}
        self.dark = {k: colour(v) for k, v in content["palette"]["dark"].items()}

    def paint(self, light, dark):
        return {"default": light, "dark": dark}

    def fill(self, name, alpha=None):
        """A palette colour, with its own alpha unless one is given."""
        light, dark = self.light[name], self.dark[name]
        if alpha is not None:
            light, dark = with_alpha(light, alpha), with_alpha(dark, alpha)
        return self.paint({"fill": ["f", light]}, {"fill": ["f", dark]})

    def element(self, tag, shape, paints, bounds=None, **extra):
        e = {"tag": tag}
        e.update(paints)
        e.update(shape.keys())
        if bounds is not None:
            e["bounds"] = [round(v, 3) for v in bounds]
        e.update(extra)
        return e

    def text(self, tag, text, rect, size, weight, role="text", align="centre", tracking=0.0):
        """Text vertically centred on its capital height in rect; bounds are the text's box."""
        x, y, w, h = rect
        width = self.type.measure(text, size, weight, tracking)
        if align == "centre":
            left = x + (w - width) / 2
        elif align == "right":
            left = x + w - width
        else:
            left = x
        cap = self.type.cap(size)
        baseline = y + (h + cap) / 2
        shape = self.type.outline(text, size, weight, left, baseline, tracking)
        return self.element(tag, shape, self.fill(role), [left, y, width, h])

    # ---- pane backgrounds -------------------------------------------------

    def divider(self, x, y, w, h):
        """A one-unit line as a filled rectangle on whole units: crisp at 100 % and 200 %."""
        return self.element("divider", Shape().rect(x, y, w, h), self.fill("panelEdge"))

    def group(self, rect, accent):
        x, y, w, h = rect
        area = self.element("group", Shape().rect(x, y, w, h), self.fill("panel"), [x, y, w, h])
        # A short bar carries the group's accent colour: centred, a few units
        # inside the group's top edge (on the edge, the window's top or the
        # line between groups cut it in half), on whole units so it stays crisp.
        bar = self.element("accent", Shape().rounded_rect(x + round((w - 24) / 2), y + ACCENT_INSET, 24, 2, 1),
                           self.fill(accent))
        return [area, bar]

    def pane(self, width, groups, toolbar_width):
        elements = [self.element("background", Shape().rect(0, 0, width, HEIGHT), self.fill("window"),
                                 [0, 0, width, HEIGHT])]
        for g in groups:
            elements += self.group(g["rect"], g["accent"])
        elements.append(self.element("toolbar", Shape().rect(0, 352, toolbar_width, 52), self.fill("strip"),
                                     [0, 352, toolbar_width, 52]))
        # The banner row under it is dark in both themes, like the side column:
        # its icons, the HQ button and the gain fields are drawn light.
        elements.append(self.element("band", Shape().rect(0, BAND_TOP, toolbar_width, HEIGHT - BAND_TOP),
                                     self.fill("band"), [0, BAND_TOP, toolbar_width, HEIGHT - BAND_TOP]))
        # Lines between groups: along every group edge shared with another group or the toolbar.
        for g in groups:
            x, y, w, h = g["rect"]
            if x + w < toolbar_width:
                elements.append(self.divider(x + w, y, 1, h))
            if y + h < 352:
                elements.append(self.divider(x, y + h, w, 1))
        elements.append(self.divider(0, 352, toolbar_width, 1))
        return elements

    def basic_background(self):
        elements = self.pane(BASIC_WIDTH, self.content["groups"], 490)
        # The side column: a quiet gradient behind the task buttons and the power button, dark in both
        # themes since the task buttons' glyphs are white.
        elements.append(self.element("side", Shape().rect(491, 0, 61, HEIGHT), self.paint(
            {"fill": ["g", [[self.light["sideTop"], [0, 0]], [self.light["sideBottom"], [0, HEIGHT]]]]},
            {"fill": ["g", [[self.dark["sideTop"], [0, 0]], [self.dark["sideBottom"], [0, HEIGHT]]]]}),
            [491, 0, 61, HEIGHT]))
        elements.append(self.divider(490, 0, 1, HEIGHT))
        for index in sorted(UNDER_DISPLAY):
            x, y = CONTROLS[index][0][:2]
            elements.append(self.value_well(index, x, y))
        return elements

    def advanced_background(self):
        elements = self.pane(ADVANCED_WIDTH, self.content["advancedGroups"], ADVANCED_WIDTH)
        # The advanced pane meets the basic pane's side column along its left edge.
        elements.append(self.divider(0, 0, 1, HEIGHT))
        return elements

    # ---- labels -----------------------------------------------------------

    # A group's heading, and the smaller captions of fields that carry no label of their own.
    LABEL_STYLES = {
        "heading": {"size": 9.5, "weight": 650, "role": "quiet", "tracking": 0.09},
        "caption": {"size": 8.5, "weight": 550, "role": "quiet", "tracking": 0.0},
        "bandCaption": {"size": 8.5, "weight": 550, "role": "bandQuiet", "tracking": 0.0},
    }

    def group_labels(self, labels):
        result = []
        for label in labels:
            style = self.LABEL_STYLES[label.get("style", "heading")]
            result.append(self.text("clump-label", label["text"], label["rect"], style["size"], style["weight"],
                                    style["role"], align=label.get("align", "centre"), tracking=style["tracking"]))
        return result

    def toggle_box_x(self, index):
        """Where a toggle's switch sits across its control (the table's place)."""
        (cx, cy, w, h), (ix, iy, iw, ih) = CONTROLS[index]
        return ix

    def parameter_label(self, index, text):
        if not text:
            return []
        (cx, cy, w, h), (ix, iy, iw, ih) = CONTROLS[index]
        if index in TOGGLES:
            ix = self.toggle_box_x(index)
            if ix > w / 2:
                return [self.text("param-label", text, (0, 0, ix - 8, h), 12, 600, align="right")]
            return [self.text("param-label", text, (ix + iw + 8, 0, w - ix - iw - 8, h), 12, 600, align="left")]
        if index in VERTICAL_SLIDERS:
            top = h - 11
            assert iy + ih + THUMB_REACH <= top, index
            return [self.text("param-label", text, (ix, top, iw, 10), 8.5, 550, "quiet")]
        if iy > 0:   # a band above the value area
            return [self.text("param-label", text, (ix, 0, iw, iy), 9.5, 550, "quiet")]
        # The band below is 10 high: smaller text, raised so that descenders stay inside.
        return [self.text("param-label", text, (ix, iy + ih - 1, iw, h - iy - ih), 8.5, 550, "quiet")]

    def value_well(self, index, dx=0, dy=0):
        """The well of a parameter's value area, moved by (dx, dy) from the control's origin."""
        (cx, cy, w, h), (ix, iy, iw, ih) = CONTROLS[index]
        # Tall value areas touch their neighbours; their wells keep a gap on each side.
        inset = 6 if ih > iw or iw >= w else 0
        well = Shape().rounded_rect(dx + ix + inset + 0.5, dy + iy + 0.5, iw - 2 * inset - 1, ih - 1, 3)
        fill, edge = ("bandWell", "bandEdge") if index in ON_BAND else ("well", "wellEdge")
        # An edge one unit wide on a half unit is one pixel at 100 % and two whole pixels at 200 %.
        return self.element("value-well", well, self.paint(
            {"fill": ["f", self.light[fill]], "stroke": [self.light[edge], 1]},
            {"fill": ["f", self.dark[fill]], "stroke": [self.dark[edge], 1]}), [dx, dy, w, h])

    def parameter_background(self, index):
        (cx, cy, w, h), (ix, iy, iw, ih) = CONTROLS[index]
        if index in TOGGLES or index in UNDER_DISPLAY or index in OWN_BOX:
            return []
        if index == 0:
            ring = Shape().circle(w / 2, h / 2, iw / 2 + 0.5)
            return [self.element("power-ring", ring, self.paint(
                {"stroke": [self.light["panelEdge"], 1]}, {"stroke": [self.dark["panelEdge"], 1]}), [0, 0, w, h])]
        return [self.value_well(index)]

    def headphones(self):
        """A headphones pictogram, 18 wide in a box 26 high from (0, 0)."""
        band = Shape()
        band.move(2, 15)
        band.cubic(2, 4, 16, 4, 16, 15)
        cups = Shape().rounded_rect(1, 14, 5, 8, 2).rounded_rect(12, 14, 5, 8, 2)
        return [self.element("value-band", band, self.paint(
                    {"stroke": [self.light["text"], 1.6]}, {"stroke": [self.dark["text"], 1.6]}), [0, 0, 18, 26]),
                self.element("value-cups", cups, self.fill("text"), [0, 0, 18, 26])]

    def switch_value(self, text, on):
        """A button in the banner row, its box 30 by 18 from (0, 0): an outlined
        pill with quiet text when off, a filled one with bright text when on,
        so the two states differ at a glance in both themes."""
        w, h = 30, 18
        if on:
            pill = self.element("value-box", Shape().rounded_rect(0, 0, w, h, 4), self.fill("bandOn"), [0, 0, w, h])
            role = "bandOnText"
        else:
            pill = self.element("value-box", Shape().rounded_rect(0.5, 0.5, w - 1, h - 1, 4), self.paint(
                {"stroke": [self.light["bandEdge"], 1]}, {"stroke": [self.dark["bandEdge"], 1]}), [0, 0, w, h])
            role = "bandQuiet"
        return [pill, self.text("value-text", text, (0, 0, w, h), 10.5, 650, role)]

    def value_text(self, text, size=12, weight=560, role="text"):
        """A value's text with its box starting at (0, 0), 26 high."""
        if text == "@headphones":
            return self.headphones()
        width = self.type.measure(text, size, weight)
        return [self.text("value-text", text, (0, 0, width, 26), size, weight, role, align="left")]

    # ---- messages ---------------------------------------------------------

    def message_align(self):
        return "left"

    def message(self, lines):
        """A message's lines: the first as its heading, the rest as its body, each in a box of its own."""
        elements, y = [], 0
        for i, line in enumerate(lines):
            height = MESSAGE_FIRST_LINE if i == 0 else MESSAGE_LINE
            size, weight, role = (13, 650, "text") if i == 0 else (12, 450, "quiet")
            elements.append(self.text("message-line", line, (0, y, MESSAGE_WIDTH, height), size, weight, role,
                                      align=self.message_align()))
            y += height
        return elements

    # ---- the document -----------------------------------------------------

    def document(self):
        c = self.content
        doc = {
            "bg": self.basic_background(),
            "bg-adv": self.advanced_background(),
            "clump-labels": {lang: self.group_labels(labels) for lang, labels in c["groupLabels"].items()},
            "clump-labels-adv": {lang: self.group_labels(labels)
                                 for lang, labels in c["advancedGroupLabels"].items()},
            "param-labels": {str(i): {lang: self.parameter_label(i, labels[str(i)])
                                      for lang, labels in c["parameterLabels"].items()}
                             for i in range(24)},
            "param-bgs": {str(i): self.parameter_background(i) for i in range(24) if i != 17},
            "param-string-translations": {
                # "Master On/Off" sits in the dark side column, "HQ Mode" in the banner row.
                p: {str(v): {lang: self.switch_value(texts[lang][p][v], v == 1) if p == "19" else
                             self.value_text(texts[lang][p][v], role="sideText" if p == "0" else "text")
                             for lang in texts}
                    for v in range(len(texts["en"][p]))}
                for p in ("0", "16", "17", "19") for texts in [c["valueTexts"]]},
            # The HUD button in the dark side column is dim while its first value ("Stereo") is selected.
            "hud-controls": {"0": {str(v): {lang: self.value_text(words[v], 10.5, 600, "hudDim" if v == 0 else "hudLit")
                                            for lang, words in c["hudTexts"].items()}
                                   for v in range(len(c["hudTexts"]["en"]))}},
            "flags": {"arm": []},
            "messages": {name: {lang: self.message(texts[name]) for lang, texts in c["messages"].items()}
                         for name in c["messages"]["en"]},
        }
        body = json.dumps(doc, separators=(",", ":"))
        doc["md5"] = hashlib.md5(body.encode()).hexdigest()
        return doc


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as source:
        content = json.load(source)
    text = json.dumps(Builder(content).document(), separators=(",", ":")).encode()
    with open(sys.argv[2], "wb") as out:
        out.write(gzip.compress(text, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()
