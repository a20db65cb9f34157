/*
 * Places a block's runs as one unit and draws them: their ink boxes are united, one translation is
 * worked out from the union, and it serves the whole block. Measuring uses the same placement at
 * scale 1, so it agrees with what is drawn unscaled.
 */
#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"
#include "core/SkMatrix.h"

namespace
{
// Solves for the translation that puts the scaled ink on its anchor. With x 0, w 100, ink from 10
// to 30 and scale 1, centring gives 50 - 20 = 30.
SkPoint placement(const ControlTextBlock& block, const SkRect& ink, float x, float y, float w, float h, float s)
{
    float tx = x + w / 2 - (ink.left() + ink.width() / 2) * s;
    if (block.justification == 2)
        tx = x + w - (ink.left() + ink.width()) * s;
    else if (block.justification == 1)
        tx = x - ink.left() * s;
    return {tx, y + h / 2 - (ink.top() + ink.height() / 2) * s};
}
} // namespace

SkRect textBlockInk(const ControlTextBlock& block)
{
    SkRect ink = SkRect::MakeEmpty();
    for (const TextData& run : block.runs)
        ink.join(run.bounds);
    return ink;
}

void drawTextBlock(const ControlTextBlock& block, float x, float y, float w, float h, float scale, SkCanvas* canvas)
{
    if (!block.visible.load())
        return;
    const SkRect ink = textBlockInk(block);
    const SkPoint t = placement(block, ink, x, y, w, h, scale);
    const int saveCount = canvas->save();
    // The placement already holds the scale: moved first, then scaled, the
    // block grows about its anchor (a pressed button's text about its centre).
    canvas->translate(t.x(), t.y());
    canvas->scale(scale, scale);
    if (block.opacity != 1.0f)
        canvas->saveLayerAlphaf(nullptr, block.opacity);
    for (const TextData& run : block.runs)
        run.draw(canvas, {0, 0});
    // Also ends the opacity layer when one was opened above.
    canvas->restoreToCount(saveCount);
}

SkRect getTextBlockBounds(const ControlTextBlock& block, float x, float y, float w, float h)
{
    const SkRect ink = textBlockInk(block);
    const SkPoint t = placement(block, ink, x, y, w, h, 1.0f);
    return ink.makeOffset(t.x(), t.y());
}
