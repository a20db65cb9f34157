#include "TextBlockDrawing.h"

#include "core/SkCanvas.h"

#include <cmath>

void drawTextBlock(const ControlTextBlock& block, float x, float y, float w, float h, float scale, SkCanvas* canvas)
{
    if (!block.visible.load() || block.runs.empty() || !(scale > 0))
        return;
    SkRect ink = SkRect::MakeEmpty();
    for (const TextData& run : block.runs)
        ink.join(run.bounds);
    float tx = x + w / 2 - (ink.left() + ink.width() / 2) * scale;
    if (block.justification == 2)
        tx = x + w - (ink.left() + ink.width()) * scale;
    else if (block.justification == 1)
        tx = x - ink.left() * scale;
    const float ty = y + h / 2 - (ink.top() + ink.height() / 2) * scale;

    const int saved = canvas->save();
    canvas->scale(scale, scale);
    canvas->translate(tx / scale, ty / scale);
    if (block.opacity != 1.0f)
        canvas->saveLayerAlpha(nullptr, unsigned(std::lround(std::fmin(std::fmax(block.opacity, 0.0f), 1.0f) * 255)));
    for (const TextData& run : block.runs)
        run.draw(canvas, {0, 0});
    canvas->restoreToCount(saved);
}
