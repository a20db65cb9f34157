"""The editor's private-use glyphs, drawn as filled outlines on a 1000-unit em.

Every glyph is built from a few shapes (bars, discs, rings, polygons, arc
bands) whose outlines all wind the same way, so overlaps merge under the
non-zero rule; holes wind the other way. Coordinates are y up with the
baseline at 0. Icons are centred on half the cap height (CENTRE_Y), because
the editor centres a symbol's cap height in its box.

The unit glyphs are not drawn here: make_fonts.py sets them from the text
font's letters (UNIT_GLYPHS says which letters and how).
"""
import math

EM = 1000
CAP_HEIGHT = 727          # the numbers font's cap height on this em
CENTRE_Y = CAP_HEIGHT / 2
KAPPA = 0.5522847498      # cubic control distance of a quarter circle


class Outline:
    """Closed contours of lines and cubics, replayed into any fontTools pen."""

    def __init__(self):
        self.contours = []

    def _add(self, contour):
        self.contours.append(contour)
        return self

    def polygon(self, points):
        """Counter-clockwise (y up) points make ink; clockwise points cut a hole."""
        return self._add([("line", p) for p in points])

    def disc(self, cx, cy, r, hole=False):
        k = r * KAPPA
        pts = [(cx + r, cy), (cx, cy + r), (cx - r, cy), (cx, cy - r)]
        ctrl = [((cx + r, cy + k), (cx + k, cy + r)), ((cx - k, cy + r), (cx - r, cy + k)),
                ((cx - r, cy - k), (cx - k, cy - r)), ((cx + k, cy - r), (cx + r, cy - k))]
        segments = [("curve", ctrl[i][0], ctrl[i][1], pts[(i + 1) % 4]) for i in range(4)]
        contour = [("line", pts[0])] + segments[:-1] + [segments[-1]]
        return self._add(_reversed(contour) if hole else contour)

    def ring(self, cx, cy, r_out, r_in):
        return self.disc(cx, cy, r_out).disc(cx, cy, r_in, hole=True)

    def bar(self, x1, y1, x2, y2, width, round_caps=False):
        """A straight stroke of the given width from (x1, y1) to (x2, y2)."""
        dx, dy = x2 - x1, y2 - y1
        length = math.hypot(dx, dy)
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(x1 - nx, y1 - ny), (x2 - nx, y2 - ny), (x2 + nx, y2 + ny), (x1 + nx, y1 + ny)])
        if round_caps:
            self.disc(x1, y1, width / 2).disc(x2, y2, width / 2)
        return self

    def polyline(self, points, width):
        """Joined strokes with round joins and caps."""
        for a, b in zip(points, points[1:]):
            self.bar(*a, *b, width)
        for p in points:
            self.disc(*p, width / 2)
        return self

    def rect(self, x, y, w, h, hole=False):
        pts = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
        return self.polygon(list(reversed(pts)) if hole else pts)

    def rounded_rect(self, x, y, w, h, r, hole=False):
        k = r * (1 - KAPPA)
        c = [("line", (x + r, y)), ("line", (x + w - r, y)),
             ("curve", (x + w - k, y), (x + w, y + k), (x + w, y + r)),
             ("line", (x + w, y + h - r)),
             ("curve", (x + w, y + h - k), (x + w - k, y + h), (x + w - r, y + h)),
             ("line", (x + r, y + h)),
             ("curve", (x + k, y + h), (x, y + h - k), (x, y + h - r)),
             ("line", (x, y + r)),
             ("curve", (x, y + k), (x + k, y), (x + r, y))]
        return self._add(_reversed(c) if hole else c)

    def arc_band(self, cx, cy, r_out, r_in, a0, a1):
        """The band between two radii from angle a0 to a1 (degrees, counter-clockwise)."""
        outer = _arc(cx, cy, r_out, a0, a1)
        inner = _arc(cx, cy, r_in, a1, a0)
        contour = [("line", outer[0][-1])] + outer[1:] + [("line", inner[0][-1])] + inner[1:]
        return self._add(contour)

    def transformed(self, fn):
        """A copy with every point mapped through fn((x, y)) -> (x, y)."""
        copy = Outline()
        for contour in self.contours:
            copy.contours.append([(seg[0],) + tuple(fn(p) for p in seg[1:]) for seg in contour])
        return copy

    def mirrored(self, axis_x):
        """Mirrored left-right about x = axis_x, windings kept."""
        copy = self.transformed(lambda p: (2 * axis_x - p[0], p[1]))
        copy.contours = [_reversed(c) for c in copy.contours]
        return copy

    def draw(self, pen):
        for contour in self.contours:
            pen.moveTo(_round(contour[0][-1]))
            for seg in contour[1:]:
                if seg[0] == "line":
                    pen.lineTo(_round(seg[1]))
                else:
                    pen.curveTo(*(_round(p) for p in seg[1:]))
            pen.closePath()


def _round(p):
    return (round(p[0]), round(p[1]))


def _arc(cx, cy, r, a0, a1):
    """Arc segments from a0 to a1 (degrees), each at most 90 degrees, as contour segments."""
    steps = max(1, math.ceil(abs(a1 - a0) / 90))
    step = math.radians(a1 - a0) / steps
    t = 4 / 3 * math.tan(step / 4)
    segs = []
    a = math.radians(a0)
    start = (cx + r * math.cos(a), cy + r * math.sin(a))
    segs.append(("line", start))
    for _ in range(steps):
        b = a + step
        p0 = (cx + r * math.cos(a), cy + r * math.sin(a))
        p3 = (cx + r * math.cos(b), cy + r * math.sin(b))
        c1 = (p0[0] - t * r * math.sin(a), p0[1] + t * r * math.cos(a))
        c2 = (p3[0] + t * r * math.sin(b), p3[1] - t * r * math.cos(b))
        segs.append(("curve", c1, c2, p3))
        a = b
    return segs


def _reversed(contour):
    """The same contour walked the other way."""
    points = [seg[-1] for seg in contour]
    n = len(contour)
    out = [("line", points[-1])]
    for i in range(n - 1, 0, -1):
        seg = contour[i]
        start = points[i - 1]
        if seg[0] == "line":
            out.append(("line", start))
        else:
            out.append(("curve", seg[2], seg[1], start))
    # The closing edge from the old first point back to the old last point is implicit.
    return out


Y = CENTRE_Y


def gear():
    o = Outline()
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        o.bar(500 + 230 * math.cos(a), Y + 230 * math.sin(a), 500 + 370 * math.cos(a), Y + 370 * math.sin(a), 120)
    return o.disc(500, Y, 290).disc(500, Y, 115, hole=True)


def undo():
    o = Outline().arc_band(560, Y - 40, 280, 190, -60, 160)
    # The arrow head at the band's left end, pointing down-left along the arc.
    return o.polygon([(160, Y + 20), (440, Y + 40), (250, Y + 260)])


def triangle(points):
    return Outline().polygon(points)


def sliders():
    o = Outline()
    for i, knob in enumerate((0.7, 0.3, 0.55)):
        x = 260 + i * 240
        o.bar(x, Y - 330, x, Y + 330, 56, round_caps=True)
        o.rounded_rect(x - 80, Y - 330 + knob * 660 - 50, 160, 100, 30)
    return o


def book():
    o = Outline()
    o.polygon([(120, Y - 250), (480, Y - 310), (480, Y + 290), (120, Y + 340)])
    o.polygon([(520, Y - 310), (880, Y - 250), (880, Y + 340), (520, Y + 290)])
    # Page lines cut from each leaf.
    for i in range(3):
        dy = 140 - i * 130
        o.polygon(list(reversed([(190, Y + dy + 20), (410, Y + dy - 10), (410, Y + dy + 30), (190, Y + dy + 60)])))
        o.polygon(list(reversed([(590, Y + dy - 10), (810, Y + dy + 20), (810, Y + dy + 60), (590, Y + dy + 30)])))
    return o


def globe():
    o = Outline().ring(500, Y, 340, 280)
    # Meridian: an ellipse band, drawn as a scaled ring.
    meridian = Outline().ring(0, 0, 340, 270).transformed(lambda p: (500 + p[0] * 0.45, Y + p[1]))
    o.contours += meridian.contours
    o.bar(180, Y, 820, Y, 56)
    o.bar(240, Y + 170, 760, Y + 170, 48)
    o.bar(240, Y - 170, 760, Y - 170, 48)
    o.bar(500, Y - 320, 500, Y + 320, 56)
    return o


def link():
    o = Outline()
    for cx in (370, 630):
        band = Outline().rounded_rect(-230, -120, 460, 240, 120).rounded_rect(-160, -55, 320, 110, 55, hole=True)
        a = math.radians(35)
        o.contours += band.transformed(lambda p, cx=cx: (cx + p[0] * math.cos(a) - p[1] * math.sin(a),
                                                         Y + p[0] * math.sin(a) + p[1] * math.cos(a))).contours
    return o


def pulse():
    return Outline().polyline([(80, Y), (300, Y), (380, Y + 260), (500, Y - 300), (600, Y + 120),
                               (660, Y), (920, Y)], 64)


def meters():
    o = Outline()
    for i, h in enumerate((520, 360, 220)):
        o.rounded_rect(190 + i * 230, Y - 250, 160, h, 24)
    return o.rect(120, Y - 330, 760, 50)


def midi():
    o = Outline().ring(500, Y, 350, 290)
    for i in range(5):
        a = math.radians(180 + 22.5 + i * 33.75)
        o.disc(500 + 190 * math.cos(a), Y - 190 * math.sin(a) + 0, 42)
    return o.rect(450, Y - 290, 100, 70)


def arrow(direction):
    """A horizontal arrow, 1 pointing right, -1 pointing left."""
    o = Outline().bar(150, Y, 700, Y, 90).polygon([(640, Y - 200), (880, Y), (640, Y + 200)])
    return o if direction > 0 else o.mirrored(500)


def chevron(direction, width=90, size=260):
    o = Outline().polyline([(500 - size / 2, Y + size), (500 + size / 2, Y), (500 - size / 2, Y - size)], width)
    return o if direction > 0 else o.mirrored(500)


def plus():
    return Outline().bar(500, Y - 300, 500, Y + 300, 90).bar(200, Y, 800, Y, 90)


def minus():
    return Outline().bar(200, Y, 800, Y, 90)


def x_mark():
    return Outline().bar(260, Y - 240, 740, Y + 240, 90, True).bar(260, Y + 240, 740, Y - 240, 90, True)


def star():
    points = []
    for i in range(10):
        r = 400 if i % 2 == 0 else 165
        a = math.radians(90 + i * 36)
        points.append((500 + r * math.cos(a), Y - 20 + r * math.sin(a)))
    return Outline().polygon(points)


def small_triangle(direction):
    """The value arrows of stepped controls: narrow, to fit a 4-unit box."""
    o = Outline().polygon([(380, Y - 230), (620, Y), (380, Y + 230)])
    return o if direction > 0 else o.mirrored(500)


def check():
    return Outline().polyline([(180, Y + 20), (400, Y - 220), (820, Y + 330)], 110)


def sharp():
    o = Outline()
    o.bar(400, Y - 380, 400, Y + 360, 56).bar(600, Y - 360, 600, Y + 380, 56)
    o.bar(240, Y - 150, 760, Y - 80, 90).bar(240, Y + 80, 760, Y + 150, 90)
    return o


def flat():
    o = Outline().bar(320, Y - 300, 320, Y + 420, 60)
    bowl = Outline().disc(0, 0, 200).disc(-30, 10, 120, hole=True)
    o.contours += bowl.transformed(lambda p: (450 + p[0] * 0.8, Y - 140 + p[1] * 0.8)).contours
    return o


def menu_lines():
    o = Outline()
    for dy in (-220, 0, 220):
        o.bar(200, Y + dy, 800, Y + dy, 90, round_caps=True)
    return o


def share():
    o = Outline()
    o.polyline([(330, Y + 170), (220, Y + 170), (220, Y - 320), (780, Y - 320), (780, Y + 170), (670, Y + 170)], 60)
    o.bar(500, Y - 140, 500, Y + 330, 70)
    return o.polygon([(670, Y + 230), (500, Y + 420), (330, Y + 230)])


# Code point -> (glyph name, outline, advance). Advances are whole ems except
# the narrow value arrows.
ICON_GLYPHS = {
    0xE104: ("gear", gear(), EM),
    0xE110: ("undo", undo(), EM),
    0xE111: ("redo", undo().mirrored(500), EM),
    0xE113: ("triangleDown", triangle([(230, Y + 180), (500, Y - 220), (770, Y + 180)]), EM),
    0xE114: ("triangleRight", triangle([(320, Y - 270), (720, Y), (320, Y + 270)]), EM),
    0xE118: ("advancedControls", sliders(), EM),
    0xE11B: ("manual", book(), EM),
    0xE11C: ("language", globe(), EM),
    0xE11D: ("settingsLink", link(), EM),
    0xE11E: ("diagnostics", pulse(), EM),
    0xE11F: ("resetMeters", meters(), EM),
    0xE120: ("midiLearn", midi(), EM),
    0xE207: ("copyAToB", arrow(1), EM),
    0xE208: ("copyBToA", arrow(-1), EM),
    0xE238: ("submenuArrow", chevron(1, 70, 200), EM),
    0xE23A: ("zoomOut", minus(), EM),
    0xE23B: ("plus", plus(), EM),
    0xE80A: ("previous", chevron(-1), EM),
    0xE80B: ("next", chevron(1), EM),
    0xE80C: ("stepDown", small_triangle(-1), EM),
    0xE80D: ("stepUp", small_triangle(1), EM),
    0xE906: ("xMark", x_mark(), EM),
    0xE907: ("star", star(), EM),
    0x2714: ("checkMark", check(), EM),
    0x266F: ("sharp", sharp(), EM),
    0x266D: ("flat", flat(), 800),
}

# Letters the symbol font draws for the side column's two task buttons.
LETTER_GLYPHS = {
    ord("A"): ("A", share(), EM),
    ord("D"): ("D", menu_lines(), EM),
}

# Unit glyphs set from the text font's letters: code point -> (text, set), where
# set 0 sits on the baseline at the full unit size, set 1 is raised and small
# (beside large numbers) and set 2 is small on the baseline (compact values).
UNIT_TEXTS = {"dB/Oct": 0, "kHz": 1, "Hz": 2, "dB": 3, "%": 4, "s": 5, "ms": 6}
UNIT_GLYPHS = {}
for _text, _offset in UNIT_TEXTS.items():
    UNIT_GLYPHS[0xE800 + _offset] = (_text, 0)
    UNIT_GLYPHS[0xEB00 + _offset] = (_text, 1)
    UNIT_GLYPHS[0xEC00 + _offset] = (_text, 2)
UNIT_GLYPHS[0xE808] = ("BPM", 0)
UNIT_GLYPHS[0xE809] = ("\u00d7", 0)
