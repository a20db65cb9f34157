// Text on the canvas: every glyph's outline, placed at its position, joins
// one path per run that the canvas fills or strokes like any other path, so
// text takes the paint's colour, shader, effects and the canvas transform.
// A colour emoji font's glyphs are bitmaps in colours of their own: each is
// drawn scaled from its strike to the font's size, at the paint's opacity.
#include "core/SkCanvas.h"
#include "core/SkFont.h"
#include "core/SkImageInfo.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkSamplingOptions.h"
#include "core/SkTextBlob.h"
#include "text/TypefaceImpl.h"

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
    while (iter.experimentalNext(&run)) {
        if (run.font.getTypeface() && mrv::skia::text::hasColourBitmaps(*run.font.getTypeface()))
            drawColourGlyphs(run.font, run.glyphs, run.positions, run.count, {x, y}, paint);
        else
            drawRun(this, run.font, run.glyphs, run.positions, run.count, {x, y}, paint);
    }
}

void SkCanvas::drawColourGlyphs(const SkFont& font, const SkGlyphID glyphs[], const SkPoint positions[], int count,
                                SkPoint origin, const SkPaint& paint) {
    const float size = font.getSize();
    if (!(size > 0)) return;
    SkPaint opacity;
    opacity.setAlphaf(paint.getAlphaf());
    // Minified smoothly: a strike is several times the size it is drawn at.
    const SkSamplingOptions sampling(SkFilterMode::kLinear, SkMipmapMode::kLinear);
    for (int i = 0; i < count; ++i) {
        const auto bitmap = mrv::skia::text::colourGlyph(*font.getTypeface(), glyphs[i]);
        if (!bitmap) continue;
        const float scale = size / bitmap->pixelsPerEm;
        save();
        translate(origin.fX + positions[i].fX + bitmap->left * size * font.getScaleX(),
                  origin.fY + positions[i].fY - bitmap->top * size);
        this->scale(scale * font.getScaleX(), scale);
        drawPixels(SkImageInfo::Make(bitmap->width, bitmap->height, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                   bitmap->pixels.data(), size_t(bitmap->width) * 4, 0, 0, sampling, &opacity);
        restore();
    }
}

void SkCanvas::drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, float x, float y,
                              const SkFont& font, const SkPaint& paint) {
    drawTextBlob(SkTextBlob::MakeFromText(text, byteLength, font, encoding), x, y, paint);
}
