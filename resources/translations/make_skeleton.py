#!/usr/bin/env python3
"""Writes the skeleton of the translations file: every language's labels,
group labels, choice texts and HUD texts laid out exactly as the English ones
(make_drawing.py), with each text left as a placeholder that
mrv_text_outliner shapes into outlines through our text layer.

Usage: make_skeleton.py CONTENT.json LANGUAGES.json TRANSLATIONS_DIR OUTPUT.json

TRANSLATIONS_DIR holds one <code>.json per language (the texts);
LANGUAGES.json says which face sets each language and which way it runs.
"zxx" (asemic) has no texts of its own: each English text becomes a
scribble of about the same length, drawn from a generator seeded by the text,
so it reads as writing, means nothing and comes out the same every time.
"""
import hashlib
import json
import math
import os
import random
import sys

sys.dont_write_bytecode = True   # keep the source tree free of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "drawing"))
import make_drawing  # noqa: E402


# The controls' area (params/ProductConstants.h, mainAreaBounds).
MAIN_AREA_WIDTH = 490


class SkeletonBuilder(make_drawing.Builder):
    """The English layout, with text placeholders in place of outlines."""

    def __init__(self, content, code, face, fallback, rtl):
        super().__init__(content)
        self.code, self.face, self.fallback, self.rtl = code, face, fallback, rtl

    def text(self, tag, text, rect, size, weight, role="text", align="centre", tracking=0.0):
        return {"shape-text": {"text": text, "font": self.face, "fallback": self.fallback,
                               "lang": self.code, "rtl": self.rtl, "rect": [round(v, 3) for v in rect],
                               "size": size, "weight": weight, "align": align, "tag": tag,
                               "capHeight": self.type.cap(1.0), "paints": self.fill(role)}}

    def value_text(self, text, size=12, weight=560, role="text"):
        if text == "@headphones":
            return self.headphones()
        return [self.text("value-text", text, (0, 0, 0, 26), size, weight, role, align="left")]

    def message_align(self):
        # A right-to-left message starts at the box's right edge.
        return "right" if self.rtl else "left"

    def toggle_box_x(self, index):
        """A right-to-left language reads a switch's label from the other side:
        the switch is mirrored across its control (as KelToggle mirrors it),
        unless it sits at the outer edge of the controls' area, where it stays
        so as not to meet its neighbour's switch across their divider."""
        ix = super().toggle_box_x(index)
        if not self.rtl:
            return ix
        (cx, cy, w, h), (_, iy, iw, ih) = make_drawing.CONTROLS[index]
        at_left = ix + iw / 2 < w / 2
        if (at_left and cx <= 0) or (not at_left and cx + w >= MAIN_AREA_WIDTH):
            return ix
        return w - ix - iw


class AsemicBuilder(make_drawing.Builder):
    """Scribble in place of text: a wavering line of loops and strokes."""

    def text(self, tag, text, rect, size, weight, role="text", align="centre", tracking=0.0):
        x, y, w, h = rect
        width = min(self.type.measure(text, size, weight, tracking), w) if w > 0 else \
            self.type.measure(text, size, weight, tracking)
        left = x + (w - width) / 2 if align == "centre" else (x + w - width if align == "right" else x)
        baseline = y + (h + self.type.cap(size)) / 2
        rng = random.Random(hashlib.sha256(text.encode()).hexdigest())
        shape = make_drawing.Shape()
        pen_x, xh = left, self.type.cap(size) * 0.62
        shape.move(pen_x, baseline - xh * 0.4)
        while pen_x < left + width - size * 0.3:
            step = size * rng.uniform(0.22, 0.42)
            rise = xh * rng.choice((0.5, 0.9, 1.0, 1.5, 0.3))
            shape.cubic(pen_x + step * 0.2, baseline - rise, pen_x + step * 0.8, baseline - rise,
                        pen_x + step, baseline - xh * rng.uniform(0.0, 0.3))
            pen_x += step
            if rng.random() < 0.18:        # a word gap
                pen_x += size * 0.3
                shape.move(pen_x, baseline - xh * 0.4)
        stroke = max(0.8, size * 0.09)
        paints = self.paint({"stroke": [self.light[role], round(stroke, 3)]}, {"stroke": [self.dark[role], round(stroke, 3)]})
        return self.element(tag, shape, paints, [left, y, width, h])

    def value_text(self, text, size=12, weight=560, role="text"):
        if text == "@headphones":
            return self.headphones()
        width = self.type.measure(text, size, weight)
        return [self.text("value-text", text, (0, 0, width, 26), size, weight, role, align="left")]


def language_content(content, code, texts):
    """content.json with the English texts replaced by this language's, positions kept."""
    c = json.loads(json.dumps(content))
    en = content
    c["groupLabels"] = {code: [dict(label, text=t) for label, t in zip(en["groupLabels"]["en"], texts["groupLabels"])]}
    c["advancedGroupLabels"] = {code: [dict(label, text=t) for label, t in
                                       zip(en["advancedGroupLabels"]["en"], texts["advancedGroupLabels"])]}
    labels = dict(en["parameterLabels"]["en"])
    labels.update({k: v for k, v in texts["parameterLabels"].items() if labels.get(k)})
    c["parameterLabels"] = {code: labels}
    values = {p: list(v) for p, v in en["valueTexts"]["en"].items()}
    for p, v in texts["valueTexts"].items():
        values[p] = list(v)
    c["valueTexts"] = {"en": values, code: values}
    c["hudTexts"] = {"en": en["hudTexts"]["en"], code: texts["hudTexts"]}
    c["messages"] = {"en": en["messages"]["en"], code: texts["messages"]}
    return c


def language_parts(builder, code):
    doc = builder.document()
    keep = ("clump-labels", "clump-labels-adv", "param-labels", "param-string-translations", "hud-controls",
            "messages")
    parts = {k: doc[k] for k in keep}
    # Only this language's entries: English stays with the embedded document.
    parts["clump-labels"] = {code: parts["clump-labels"][code]}
    parts["clump-labels-adv"] = {code: parts["clump-labels-adv"][code]}
    parts["param-labels"] = {i: {code: v[code]} for i, v in parts["param-labels"].items()}
    parts["param-string-translations"] = {p: {v: {code: t[code]} for v, t in vs.items()}
                                          for p, vs in parts["param-string-translations"].items()}
    parts["hud-controls"] = {c: {v: {code: t[code]} for v, t in vs.items()} for c, vs in parts["hud-controls"].items()}
    parts["messages"] = {name: {code: texts[code]} for name, texts in parts["messages"].items()}
    return parts


def merge(into, parts):
    for key, value in parts.items():
        if isinstance(value, dict):
            merge(into.setdefault(key, {}), value)
        else:
            into[key] = value


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as f:
        content = json.load(f)
    with open(sys.argv[2], encoding="utf-8") as f:
        languages = json.load(f)
    skeleton = {}
    for code, setting in languages["languages"].items():
        if setting.get("asemic"):
            texts = {"groupLabels": [l["text"] for l in content["groupLabels"]["en"]],
                     "advancedGroupLabels": [l["text"] for l in content["advancedGroupLabels"]["en"]],
                     "parameterLabels": content["parameterLabels"]["en"],
                     "valueTexts": {p: v for p, v in content["valueTexts"]["en"].items()},
                     "hudTexts": content["hudTexts"]["en"],
                     "messages": content["messages"]["en"]}
            builder = AsemicBuilder(language_content(content, code, texts))
        else:
            with open(os.path.join(sys.argv[3], code + ".json"), encoding="utf-8") as f:
                texts = json.load(f)
            builder = SkeletonBuilder(language_content(content, code, texts), code, languages["fonts"][setting["font"]],
                                      languages["fonts"]["latin"], setting["rtl"])
        merge(skeleton, language_parts(builder, code))
    with open(sys.argv[4], "w", encoding="utf-8") as out:
        json.dump(skeleton, out, ensure_ascii=False, sort_keys=True, separators=(",", ":"))


if __name__ == "__main__":
    main()
