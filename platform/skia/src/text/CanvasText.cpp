// Text on the canvas: every glyph's outline, placed at its position, joins
// one path per run that the canvas fills or strokes like any other path, so
// text takes the paint's colour, shader, effects and the canvas transform.
#include "core/SkCanvas.h"
#include "core/SkFont.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkTextBlob.h"

#include <cmath>

namespace {

struct RunOutline {
    SkPath* path;
    const SkPoint* positions;
    SkPoint origin;
    int index = 0;
};

void addGlyph(const SkPath* glyph, const SkMatrix& mx, void* ctx) {
    auto* run = static_cast<RunOutline*>(ctx);
    const SkPoint at = run->positions[run->index++];
    if (!glyph) return;
    SkPath placed;
    glyph->transform(mx, &placed);
    run->path->addPath(placed, run->origin.fX + at.fX, run->origin.fY + at.fY);
}

void drawRun(SkCanvas* canvas, const SkFont& font, const SkGlyphID* glyphs, const SkPoint* positions, int count,
             SkPoint origin, const SkPaint& paint) {
    SkPath outline;
    RunOutline run{&outline, positions, origin};
    font.getPaths(glyphs, count, &addGlyph, &run);
    if (outline.isEmpty()) return;
    if (font.getEdging() == SkFont::Edging::kAlias && paint.isAntiAlias()) {
        SkPaint aliased = paint;
        aliased.setAntiAlias(false);
        canvas->drawPath(outline, aliased);
        return;
    }
    canvas->drawPath(outline, paint);
}

}  // namespace

void SkCanvas::drawTextBlob(const SkTextBlob* blob, float x, float y, const SkPaint& paint) {
    if (!blob || !std::isfinite(x) || !std::isfinite(y)) return;
    SkTextBlob::Iter iter(*blob);
    SkTextBlob::Iter::ExperimentalRun run;
    while (iter.experimentalNext(&run))
        drawRun(this, run.font, run.glyphs, run.positions, run.count, {x, y}, paint);
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, float x, float y,
                              const SkFont& font, const SkPaint& paint) {
    drawTextBlob(SkTextBlob::MakeFromText(text, byteLength, font, encoding), x, y, paint);
}
