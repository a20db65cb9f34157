#include "TextData.h"

#include "DroppedErrors.h"
#include "KelSkTextBlobBuilderRunHandler.h"

#include "core/SkCanvas.h"
#include "core/SkFontMgr.h"
#include "core/SkFontStyle.h"
#include "core/SkPaint.h"
#include "modules/skshaper/SkShaper.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
constexpr SkFourByteTag tag(const char (&name)[5]) { return SkSetFourByteTag(name[0], name[1], name[2], name[3]); }

// Font 5 is the narrow numbers face: its stylistic set replaces tabular
// figures and kerning. Others get tabular figures (values do not jitter as
// they change) and kerning, on the first bytes only.
std::vector<SkShaper::Feature> featuresForFont(int32_t fontId)
{
    if (fontId == 5)
        return {{tag("ss01"), 1, 0, 100}};
    return {{tag("tnum"), 1, 0, 100}, {tag("kern"), 1, 0, 1000}};
}

// Characters the line's font lacks are asked of the system's fonts for this
// family in bold. fontconfig takes a family literally: "Times", as macOS is
// asked, would give serif faces (a Myeongjo for Korean) beside the sans text
// around them, so Linux asks for its sans family.
constexpr const char* kFallbackFamily = "sans-serif";

void report(const char* message)
{
    std::fputs(message, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Horizontal shift that puts box b into area by justification (0 left, 1 centre, 2 right).
float horizontalShift(int32_t justification, const SkRect& area, const SkRect& b)
{
    switch (justification)
    {
        case 0: return area.left() - b.left();
        case 2: return area.right() - b.right();
        default: return area.left() + (area.width() - b.width()) / 2 - b.left();
    }
}

float centredShift(const SkRect& area, const SkRect& b) { return area.top() + (area.height() - b.height()) / 2 - b.top(); }
} // namespace

void TextData::shape(const std::string& newText, const KelTextStyle& newStyle, SkPoint origin)
{
    text = newText;
    style = newStyle;
    // Keeps the shaper's memory flat; each typeface keeps its parsed face, so this costs little.
    SkShaper::PurgeCaches();
    font = style.font;
    blob = nullptr;
    bounds = SkRect::MakeLTRB(origin.fX, origin.fY, origin.fX, origin.fY);
    try
    {
        const char* utf8 = text.data();
        const size_t bytes = text.size();
        std::unique_ptr<SkShaper> shaper = SkShaper::Make(nullptr);
        auto bidi = SkShaper::MakeBiDiRunIterator(utf8, bytes, 0xFE);
        if (!bidi)
            report("no bidi");
        auto language = SkShaper::MakeStdLanguageRunIterator(utf8, bytes);
        if (!language)
            report("no lang");
        auto script = SkShaper::MakeScriptRunIterator(utf8, bytes, tag("Zyyy"));
        if (!script)
            report("no script");
        auto fonts = SkShaper::MakeFontMgrRunIterator(utf8, bytes, font, SkFontMgr::RefDefault(), kFallbackFamily,
                                                      SkFontStyle(SkFontStyle::kBold_Weight, SkFontStyle::kNormal_Width,
                                                                  SkFontStyle::kUpright_Slant),
                                                      language.get());
        if (!fonts)
            report("no font");
        // Shaping with a missing iterator would read a run that does not exist: the line stays empty.
        if (!shaper || !bidi || !language || !script || !fonts)
            return;

        const std::vector<SkShaper::Feature> features = featuresForFont(style.fontId);
        KelSkTextBlobBuilderRunHandler handler(utf8);
        shaper->shape(utf8, bytes, *fonts, *bidi, *script, *language, features.data(), features.size(), 5000,
                      &handler);
        blob = handler.make();
        bounds = SkRect::MakeLTRB(origin.fX, origin.fY - handler.largestCapHeight(), origin.fX + handler.pen().fX,
                                  origin.fY);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("text shaping");
        // A shaping failure (memory) leaves an empty line rather than leaving the painter.
        blob = nullptr;
        bounds = SkRect::MakeLTRB(origin.fX, origin.fY, origin.fX, origin.fY);
    }
}

SkRect TextData::draw(SkCanvas* canvas, SkPoint position, const SkRect& area) const
{
    const SkRect& b = bounds;
    SkPoint p = position;
    if (!area.isEmpty())
    {
        p.fX += horizontalShift(style.justification, area, b);
        p.fY += centredShift(area, b);
    }
    if (canvas != nullptr && blob)
    {
        const float x = p.fX + b.left();
        const float y = p.fY + b.bottom();
        if (style.strokeWidth > 0)
        {
            SkPaint outline;
            outline.setAntiAlias(true);
            outline.setStyle(SkPaint::kStroke_Style);
            outline.setColor(style.strokeColour);
            outline.setStrokeWidth(float(style.strokeWidth));
            canvas->drawTextBlob(blob, x, y, outline);
        }
        SkPaint fill;
        fill.setAntiAlias(true);
        fill.setStyle(SkPaint::kFill_Style);
        fill.setColor(style.fillColour);
        canvas->drawTextBlob(blob, x, y, fill);
    }
    return b.makeOffset(p.fX, p.fY);
}

void drawTextInArea(SkCanvas* canvas, const std::string& text, const KelTextStyle& style, int32_t verticalJustification,
                    const SkRect& area)
{
    TextData line;
    line.shape(text, style, {0, 0});
    const SkRect& b = line.bounds;
    const float x = horizontalShift(style.justification, area, b);
    const float y = verticalJustification == 2 ? area.bottom() - b.bottom() : centredShift(area, b);
    line.draw(canvas, {x, y}, SkRect::MakeEmpty());
}
