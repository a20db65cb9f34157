/*
 * Draws the browser's title strip and lets a message stand in for the title for a while.
 * showMessage swaps the text and starts a timer, whose callback puts the title back. Each text is
 * a new string, so the painter never sees one half changed.
 */
#include "KelPresetToolbar.h"

#include "PresetPaletteIds.h"

#include <KelTextStyle.h>
#include <TextData.h>

#include "core/SkCanvas.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"

namespace
{
// Skia's conversion of a blur radius to a Gaussian sigma.
constexpr float blurSigmaForRadius(float radius)
{
    // A radius of 5 gives about 3.39.
    return radius > 0 ? 0.57735f * radius + 0.5f : 0.0f;
}
} // namespace

KelPresetToolbar::KelPresetToolbar(std::shared_ptr<KelPresetController> presets)
    : mPresets(std::move(presets)), mPainter(std::make_shared<Painter>())
{
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    setInterceptsMouseClicks(false, false);
}

KelPresetToolbar::~KelPresetToolbar() { stopTimer(); }

void KelPresetToolbar::showMessage(const std::string& message)
{
    mPainter->text.store(std::make_shared<const std::string>(message));
    scaffold->markDirty();
    // Starting a running timer restarts its count, so a second message gets its full time.
    startTimer(kMessageMilliseconds);
}

void KelPresetToolbar::timerCallback()
{
    // JUCE timers repeat until stopped.
    stopTimer();
    mPainter->text.store(std::make_shared<const std::string>("Presets"));
    scaffold->markDirty();
}

void KelPresetToolbar::Painter::paint(SkCanvas* canvas)
{
    const float w = float(scaffold->bounds.getWidth());
    const float strip = float(kStripHeight);

    SkPaint shadow;
    shadow.setColor(SkColorSetARGB(0xBF, 0, 0, 0));
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, blurSigmaForRadius(5.0f)));
    // Drawn before the strip, which covers all but the blur below it.
    canvas->drawRect(SkRect::MakeLTRB(2, 2, w - 2, 22), shadow);

    SkPaint fill;
    fill.setColor(scaffold->findColour(presetpalette::kTitleBar) | 0xFF000000);
    canvas->drawRect(SkRect::MakeWH(w, strip), fill);

    // The loaded pointer keeps the string alive until drawing ends.
    drawTextInArea(canvas, *text.load(),
                   KelTextStyle(2, scaffold->findColour(presetpalette::kText), 1, 0xFF111111, 0, 15.0f), 1,
                   SkRect::MakeWH(w, strip));
}
