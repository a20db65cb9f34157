// The drawing of KelIndexedControl: the arrows of the list-style kinds, the
// background of its style, and the current value as its drawing (or text),
// all swelling briefly with the step pulse. Render thread, apart from
// loadValueDrawing, which the popup list also uses on the message thread.
#include "KelIndexedControl.h"

#include "KeDrawingJSON.h"
#include "KelParagraph.h"
#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "ProductConstants.h"
#include "TextData.h"

#include "core/SkCanvas.h"
#include "core/SkColor.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"
#include "effects/SkBlurMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr int listArrowKind = 13, listKind = 3, switchKind = 1;
constexpr int arrowFontId = 3;
constexpr float arrowSize = 18.0f, valueTextSize = 14.0f;
constexpr SkColor textStroke = 0xff111111;
constexpr float pulseGrowth = 3.0f, pulseSwell = 0.15f;
constexpr float pressedDarkening = 0.71428573f;

// Clamps before scaling, so a level outside 0 to 1 cannot wrap into another byte; between the
// limits the result is rounded, as 0.25 gives 63.75 and then 64.
U8CPU alphaByte(float a) { return a <= 0 ? 0 : a >= 1 ? 255 : U8CPU(std::nearbyint(a * 255.0f)); }

SkPaint fill(SkColor colour)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setColor(colour);
    return paint;
}

SkPaint outline(SkColor colour)
{
    SkPaint paint = fill(colour);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(1.0f);
    return paint;
}

// The drawing's size: the union of its elements' boxes from (0, 0), an element
// without an area measured by its path.
SkRect drawingBox(const KeDrawingData::Drawing& drawing)
{
    // join() ignores empty rectangles, so an element without any area leaves the box as it was.
    // The caller uses only right() and bottom() as the size, so a gap between the origin and the
    // first element counts as part of the drawing.
    SkRect box = SkRect::MakeEmpty();
    for (const KeDrawingData::Element& e : drawing.elements)
    {
        SkRect r = SkRect::MakeXYWH(e.bounds[0], e.bounds[1], e.bounds[2], e.bounds[3]);
        if (!(e.bounds[2] > 0 && e.bounds[3] > 0))
            r = e.path.getBounds();
        box.join(r);
    }
    return box;
}
} // namespace

KeDrawingData::Drawing KelIndexedControl::loadValueDrawing(const KeDrawingData& drawings, int parameterIndex,
                                                           int valueIndex, int language, int theme)
{
    // The merge has to come before document() is read, so that the lookup below runs on the merged
    // entries; language 0 goes without it.
    if (language != 0)
        drawings.drawingJSON->mergeTranslations();
    const KeDrawingJSON::Document document = drawings.drawingJSON->document();
    if (document == nullptr)
        return {};
    return drawings.makeTranslatedDrawing(
        drawingEntry(*document,
                     {"param-string-translations", std::to_string(parameterIndex), std::to_string(valueIndex)}),
        language, theme == 1 ? "dark" : "default", {});
}

KelIndexedControl::ControlPainter::ControlPainter(const ControlTraits& traits, float normalisedValue,
                                                  const SkRect& labelArea)
    : KelControlPainter(traits, normalisedValue), mLabelArea(labelArea)
{
}

void KelIndexedControl::ControlPainter::paintControl(SkCanvas* canvas, const Data& data)
{
    const int index = mTraits.index;
    // Snapping comes before the cast because int() cuts off the fraction: a plain value of 2.9999
    // would otherwise select entry 2 instead of 3.
    const int v = int(snapToStep(index, StepClass::fine, normalisedToPlain(index, data.value)));
    // The flag is cleared as it is read and before the drawing is loaded, so a change flagged
    // during the load causes another load on the next frame. Between changes the cached drawing is
    // reused.
    if (contentChanged.exchange(false))
    {
        if (mDrawingData == nullptr)
            mDrawingData = KeDrawingData::getShared();
        mValueDrawing = loadValueDrawing(*mDrawingData, index, v, data.language, data.theme);
    }
    const uint32_t accent = accentArgb(mTraits, data.theme);
    if (mTraits.controlKind == listKind || mTraits.controlKind == listArrowKind)
        paintArrows(canvas, accent);

    ControlAnimation& pulse = animation(pulseAnimation);
    const bool pulsing = pulse.active.load();
    // p rises from 0 to 1 and falls back over one pulse and drives the swelling, so nothing is
    // enlarged at either end or without a pulse.
    const float p = pulsing ? std::sin(float(M_PI) * pulse.progress.load()) : 0.0f;
    const float d2 = pulsing ? pulse.progress.load() : 1.0f;
    // The fill level of the background. A momentary control fades with the pulse: at progress 0.25
    // it is 0.5 when the value is turning on and about 0.87 when it is turning off. Without a
    // pulse d2 is 1, which gives exactly 1 or 0. Other controls switch at once.
    const float on = mTraits.momentary ? (v != 0 ? std::sqrt(d2) : std::sqrt(1.0f - d2)) : (v != 0 ? 1.0f : 0.0f);
    canvas->save();
    const float grow = pulseGrowth * p;
    // The area grows by the same amount on every side, so its centre stays put: at the peak a
    // width of 40 becomes 46. The lower limit matters because sin(float(M_PI)) is slightly below
    // zero, which could make an empty area negative at the end of a pulse.
    const SkRect shape = SkRect::MakeXYWH(mLabelArea.x() - grow, mLabelArea.y() - grow,
                                          std::max(0.0f, mLabelArea.width() + 2 * grow),
                                          std::max(0.0f, mLabelArea.height() + 2 * grow));
    const float r = parameterSpec(index).cornerRadius;
    const SkRRect rrect = SkRRect::MakeRectXY(shape, r, r);
    const bool isSwitch = mTraits.controlKind == switchKind;
    // Draws the background only. A style without a case here, or a case whose condition fails,
    // leaves the value standing without one.
    switch (mTraits.visualStyle)
    {
    case 1:
        if (mTraits.momentary)
        {
            canvas->drawRRect(rrect, outline(SkColorSetA(accent, 0x80)));
            canvas->drawRRect(rrect, fill(SkColorSetA(accent, alphaByte(0.3f * on))));
        }
        else if (isSwitch)
        {
            canvas->drawRRect(rrect, fill(SkColorSetA(accent, alphaByte(on))));
            // The momentary case was taken above, so on is exactly 0 or 1 here and the comparison
            // is exact. The faint outline keeps the shape of a switched-off control visible.
            if (on == 0)
                canvas->drawRRect(rrect, outline(SkColorSetA(accent, 0x26)));
        }
        else
        {
            canvas->drawRRect(rrect, outline(SkColorSetA(accent, 0x80)));
        }
        break;
    case 2:
        if (isSwitch)
        {
            // Outline and fill cross over: at on = 0 the outline has alpha 128 and the fill none,
            // at on = 1 the fill is opaque and the outline gone.
            canvas->drawRRect(rrect, outline(SkColorSetA(accent, alphaByte((1 - on) * 0.5f))));
            canvas->drawRRect(rrect, fill(SkColorSetA(accent, alphaByte(on))));
        }
        else
        {
            canvas->drawRRect(rrect, fill(accent));
        }
        break;
    case 3:
    {
        canvas->drawRRect(rrect, fill(accent));
        SkPaint edge = outline(SkColorSetA(SK_ColorBLACK, 0x2b));
        edge.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(0.5f)));
        canvas->drawRRect(rrect, edge);
        break;
    }
    case 4:
        if (isSwitch && on != 0)
            canvas->drawRRect(rrect, fill(SkColorSetA(accent, alphaByte(on))));
        break;
    case 8:
        if (isSwitch)
        {
            // Scales one colour channel and puts it back in its place, dropping the fraction: 0xff
            // becomes 182. The alpha is not scaled, so it is set to opaque separately below. Any
            // level above 0 takes the darker colour, with no fade between the two.
            auto darker = [&](int shift) { return uint32_t(float(accent >> shift & 0xff) * pressedDarkening) << shift; };
            canvas->drawRRect(rrect, fill(on == 0 ? accent : 0xff000000u | darker(16) | darker(8) | darker(0)));
        }
        break;
    case 11:
        if (mTraits.momentary)
        {
            canvas->drawRRect(rrect, outline(SkColorSetA(accent, 0x40)));
            canvas->drawRRect(rrect, fill(SkColorSetA(accent, alphaByte(0.3f * on))));
        }
        break;
    default:
        break;
    }
    canvas->restore();

    if (!mValueDrawing.elements.empty())
    {
        const float s = 1.0f + pulseSwell * p;
        const SkRect box = drawingBox(mValueDrawing);
        const float x = mLabelArea.x(), y = mLabelArea.y(), w = mLabelArea.width(), h = mLabelArea.height();
        // Centres the drawing and scales it about the centre of the value area rather than its own
        // origin. With x = 10, w = 100, a drawing 40 wide and s = 1.15, tx is 46 - 9 = 37; the
        // drawing's middle then lands at 37 + 23 = 60, the middle of the area.
        const float tx = s * ((w - box.right()) / 2 + x) + (1 - s) * (x + w / 2);
        const float ty = s * ((h - box.bottom()) / 2 + y) + (1 - s) * (y + h / 2);
        canvas->save();
        canvas->translate(tx, ty);
        canvas->scale(s, s);
        // Set on every frame because the drawing is cached while the fade changes; a full fade
        // leaves 75% opacity.
        mValueDrawing.opacity = 1.0f - 0.25f * data.fade;
        mValueDrawing.draw(canvas);
        canvas->restore();
        return;
    }
    const std::vector<const char*>& texts = parameterSpec(index).valueTexts;
    // A value outside the list, or one with a null text, shows just the background.
    if (v < 0 || size_t(v) >= texts.size() || texts[size_t(v)] == nullptr)
        return;
    KelParagraph paragraph;
    paragraph.reset(true);
    paragraph.addText(texts[size_t(v)], KelTextStyle(0, accent, 1, textStroke, 0, valueTextSize));
    paragraph.layout(mLabelArea.width());
    paragraph.paint(canvas, 1, 1, mLabelArea);
}

void KelIndexedControl::ControlPainter::paintArrows(SkCanvas* canvas, uint32_t accent)
{
    const bool wide = mTraits.controlKind == listArrowKind;
    const float x = mLabelArea.x(), right = mLabelArea.right();
    if (!mArrowsShaped)
    {
        mArrowsShaped = true;
        const KelTextStyle style(arrowFontId, SK_ColorBLACK, 1, textStroke, 0, arrowSize);
        const char* glyphs[] = {"\xee\xa0\x8c", "\xee\xa0\x8d"}; // U+E80C, U+E80D
        for (size_t i = 0; i < 2; ++i)
        {
            mArrowGlyphs[i].shape(glyphs[i], style);
            // The ink box is measured from the text origin on the baseline and is needed to centre
            // the visible glyph rather than its advance.
            style.font.measureText(glyphs[i], std::strlen(glyphs[i]), SkTextEncoding::kUTF8, &mArrowInk[i]);
        }
    }
    ControlAnimation& highlight = animation(arrowAnimation);
    const int hover = mArrowHover.load();
    for (int k : {1, 2})
    {
        const float target = hover == k ? 1.0f : 0.0f;
        float& level = mArrowLevel[k];
        // Each frame keeps the coefficient's share of the remaining distance: from level 0 towards
        // 1 with a coefficient of 0.6, the level becomes 0.4. As it starts from the last drawn
        // level, a hover that reverses midway turns back without a jump. When the animation is
        // inactive or complete, the level is set to the target exactly.
        level = highlight.active.load() && highlight.progress.load() != 1.0f
                    ? target + highlight.coefficient.load() * (level - target)
                    : target;

        // Both arrows get a box 4 wide. In the wide kind it lies inside the value area, 4 from the
        // edge; in the other kind it lies outside, 6 from the edge.
        const float left = k == 1 ? (wide ? x + 4 : x - 10) : (wide ? right - 8 : right + 6);
        const SkRect box = SkRect::MakeLTRB(left, mLabelArea.y(), left + 4, mLabelArea.bottom());
        const SkColor colour = SkColorSetA(accent, alphaByte(0.25f + 0.75f * level));
        const TextData& text = mArrowGlyphs[size_t(k - 1)];
        const SkRect& ink = mArrowInk[size_t(k - 1)];
        if (text.blob == nullptr)
            continue;
        const float scale = 1.0f + 0.5f * level;
        canvas->save();
        canvas->translate(box.centerX(), box.centerY());
        canvas->scale(scale, scale);
        // Drawing at minus the ink centre puts that centre on the translated origin, so the arrow
        // grows in place, up to 1.5 times its size when fully highlighted.
        canvas->drawTextBlob(text.blob, -ink.centerX(), -ink.centerY(), fill(colour));
        canvas->restore();
    }
}
