/*
 * Paints a parameter control's common layers from the last data the message thread pushed, keeping
 * that data when nothing new has arrived. Each paint draws the hover marks first, then opens a
 * possibly translucent layer for the lock ticks, background, labels and the kind's own part.
 * Drawings are rebuilt only when language, theme or the marker setting changes, and the lock ticks
 * are built once. The animations advance at the end of a paint, so a frame uses the state left by
 * the one before.
 */
#include "KelControlPainter.h"

#include "KeDrawingJSON.h"
#include "ProductConstants.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr uint32_t lockOnLightAccent = 0x73ffffff, lockOnDarkAccent = 0x73808080;
constexpr float hoverTimeConstantMs = 500.0f;

SkPaint strokePaint(uint32_t argb)
{
    SkPaint paint;
    paint.setAntiAlias(true);
    paint.setStyle(SkPaint::kStroke_Style);
    paint.setStrokeWidth(1.0f);
    paint.setColor(argb);
    return paint;
}

// The midpoint of the strongest and weakest channel, scaled to 0 … 1 with alpha ignored: 0xffcc66
// gives (255 + 102) / 2 / 255 = 0.70.
float lightness(uint32_t argb)
{
    const int r = int(argb >> 16 & 0xff), g = int(argb >> 8 & 0xff), b = int(argb & 0xff);
    return float(std::max({r, g, b}) + std::min({r, g, b})) / 2.0f / 255.0f;
}
} // namespace

KelControlPainter::KelControlPainter(const ControlTraits& traits, float normalisedValue) : mTraits(traits)
{
    // The records must exist before the lines below, since animation() looks them up by index and
    // throws for a missing one.
    for (size_t i = 0; i < animationCount; ++i)
        animations.push_back(std::make_unique<ControlAnimation>());
    animation(hoverAnimation).setTimeConstant(hoverTimeConstantMs);
    // Enablement and accent changes show at once.
    animation(disabledAnimation).animated = false;
    animation(accentAnimation).animated = false;
    for (size_t i = 0; i < animationCount; ++i)
        animation(i).start();
    // Pushing now gives the first paint the parameter's value instead of the default 0.
    staging.value = normalisedValue;
    push();
}

const SkPath& KelControlPainter::lockPattern()
{
    // The path depends only on the constant traits, so the cached one never goes stale.
    if (mLockPatternBuilt)
        return mLockPattern;
    mLockPatternBuilt = true;
    const float w = mTraits.bounds.width, h = mTraits.bounds.height;
    const RectSpec& v = mTraits.valueArea;
    // The tick length is the larger of the narrowest horizontal and narrowest vertical gap around
    // the value area, held to 3 … 6. Gaps of 4 and 6 at the sides and 2 above and below give
    // max(4, 2) = 4.
    const float mx = std::min(v.x, w - v.x - v.width), my = std::min(v.y, h - v.y - v.height);
    const float m = std::clamp(std::max(mx, my), 3.0f, 6.0f);
    SkPath& p = mLockPattern;

    const float side = h - 2 * m;
    // Ticks sit about 2.5 apart, stretched to divide the side evenly, with none at its ends. A
    // side of 12 gives lround(4.8) = 5 intervals of 2.4, hence four ticks; one interval or fewer
    // gives none.
    const long sideTicks = std::lround(side / 2.5f);
    for (long i = 1; sideTicks > 1 && i < sideTicks; ++i)
    {
        const float y = m + float(i) * side / float(sideTicks);
        p.moveTo(0, y).lineTo(m, y);
        p.moveTo(w - m, y).lineTo(w, y);
    }
    const float across = w - 2 * m;
    const long acrossTicks = std::lround(across / 2.5f);
    for (long i = 1; acrossTicks > 1 && i < acrossTicks; ++i)
    {
        const float x = m + float(i) * across / float(acrossTicks);
        p.moveTo(x, 0).lineTo(x, m);
        p.moveTo(x, h - m).lineTo(x, h);
    }
    // Nested right angles fill the corners: m = 6 draws them at 5.5 and 3, m = 4 only at 3.5.
    for (float e = m - 0.5f; e >= 2.0f; e -= 2.5f)
    {
        p.moveTo(e, 0).lineTo(e, e).lineTo(0, e);
        p.moveTo(w - e, 0).lineTo(w - e, e).lineTo(w, e);
        p.moveTo(e, h).lineTo(e, h - e).lineTo(0, h - e);
        p.moveTo(w - e, h).lineTo(w - e, h - e).lineTo(w, h - e);
    }
    return mLockPattern;
}

void KelControlPainter::updateDrawings(const Data& data)
{
    // The loaded flag is needed because the cached settings start equal to the defaults of Data;
    // without it a first paint with those defaults would load nothing.
    if (mDrawingsLoaded && data.language == mCachedLanguage && data.theme == mCachedTheme
        && data.hoverMarkers == mCachedHoverMarkers)
        return;
    mDrawingsLoaded = true;
    mCachedLanguage = data.language;
    mCachedTheme = data.theme;
    mCachedHoverMarkers = data.hoverMarkers;
    if (mDrawingData == nullptr)
        mDrawingData = KeDrawingData::getShared();
    const std::string variant = data.theme == 1 ? "dark" : "default";
    const std::string index = std::to_string(mTraits.index);
    if (data.language != 0)
        mDrawingData->drawingJSON->mergeTranslations();
    const KeDrawingJSON::Document document = mDrawingData->drawingJSON->document();
    // The settings are already cached at this point, so the drawings stay empty until one of them
    // changes.
    if (document == nullptr)
    {
        mBackground = {};
        mLabels = {};
        return;
    }
    mBackground = mDrawingData->makeDrawing(drawingEntry(*document, {"param-bgs", index}), variant, {});
    mLabels = mDrawingData->makeTranslatedDrawing(drawingEntry(*document, {"param-labels", index}), data.language,
                                                  variant, {});
}

void KelControlPainter::paint(SkCanvas* canvas)
{
    if (const Data* fresh = mMover.read())
    {
        mData = *fresh;
        if (mData.text != nullptr)
            mData.text->first.opacity = mData.text->second.opacity = 1.0f - 0.25f * mData.fade;
    }
    const Data& data = mData;
    const uint32_t accent = accentArgb(mTraits, data.theme);

    if (data.hoverMarkers)
    {
        const float target = data.hovered ? 1.0f : 0.0f;
        ControlAnimation& hover = animation(hoverAnimation);
        // Each frame keeps only the coefficient's share of the distance to the target: at 0.8,
        // going from 0 to 1 gives 0.2, then 0.36. Once the animation stops, the amount snaps to
        // the target.
        mHoverAmount = hover.isRunning() ? target + hover.coefficient.load() * (mHoverAmount - target) : target;
        const auto alpha = uint32_t(std::nearbyint(0.65f * mHoverAmount * 255.0f));
        // Full hover gives an alpha of 166. The marks are drawn before the layer below is opened,
        // so neither the disabled fade nor the tap flash dims them.
        if (alpha > 0)
        {
            const RectSpec& r = mTraits.hoverMarkers;
            SkPath marks;
            marks.moveTo(r.x + 5, r.y).lineTo(r.x, r.y).lineTo(r.x, r.y + 6);
            marks.moveTo(r.x, r.y + r.height - 6).lineTo(r.x, r.y + r.height).lineTo(r.x + 5, r.y + r.height);
            marks.moveTo(r.x + r.width, r.y + r.height - 6).lineTo(r.x + r.width, r.y + r.height)
                .lineTo(r.x + r.width - 5, r.y + r.height);
            marks.moveTo(r.x + r.width - 5, r.y).lineTo(r.x + r.width, r.y).lineTo(r.x + r.width, r.y + 6);
            canvas->drawPath(marks, strokePaint((accent & 0xffffffu) | alpha << 24));
        }
    }

    ControlAnimation& tap = animation(tapAnimation);
    // The flash dips to half opacity at a quarter of its progress, where the square root is 0.5
    // and the sine 1, and returns more slowly to full.
    float opacity = tap.active.load() ? 1.0f - 0.5f * std::sin(float(M_PI) * std::sqrt(tap.progress.load())) : 1.0f;
    const int saveCount = canvas->getSaveCount();
    canvas->save();
    opacity *= 1.0f - 0.6f * data.fade;
    // A fully disabled control is drawn at 0.4, or 0.2 at the depth of a flash. Visual style 3
    // gets no layer, so its drawing is not dimmed here.
    if (opacity != 1.0f && mTraits.visualStyle != 3)
        canvas->saveLayerAlphaf(nullptr, opacity);

    if (data.lockAllowed && data.locked)
        canvas->drawPath(lockPattern(), strokePaint(lightness(accent) >= 0.8f ? lockOnLightAccent : lockOnDarkAccent));

    updateDrawings(data);
    mBackground.draw(canvas);
    mLabels.draw(canvas);
    paintControl(canvas, data);

    for (auto& record : animations)
        static_cast<ControlAnimation&>(*record).advance();
    // Going back to the remembered count undoes the save and, if one was opened, the layer, plus
    // any save paintControl left open.
    canvas->restoreToCount(saveCount);
}
