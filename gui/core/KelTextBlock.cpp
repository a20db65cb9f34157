/*
 * Gathers text into one paragraph on the owner's side and hands it to the painter, which draws
 * whichever paragraph was stored last.
 */
#include "KelTextBlock.h"

#include "DroppedErrors.h"

namespace juce
{
void KelTextBlock::Painter::paint(SkCanvas* canvas)
{
    try
    {
        // The local shared pointer keeps this paragraph alive for the whole paint, even if another
        // one is stored meanwhile.
        const std::shared_ptr<KelParagraph> shown = paragraph.load();
        if (shown && !shown->empty && shown->paragraph)
            shown->paragraph->paint(canvas, 0, 0);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("text block painting");
        // The render thread must go on; the block then shows nothing this frame.
    }
}

KelTextBlock::KelTextBlock() : painter(std::make_shared<Painter>())
{
    setOpaque(false);
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

void KelTextBlock::addText(const std::string& text)
{
    if (!paragraph)
    {
        paragraph = std::make_shared<KelParagraph>();
        paragraph->reset(false);
    }
    else if (paragraph->empty)
    {
        paragraph->reset(false);
    }
    paragraph->addText(text, style);
}

void KelTextBlock::setParagraphForPainting()
{
    painter->paragraph.store(paragraph);
    // Marked only after the store, so a frame prompted by the mark already finds the new
    // paragraph.
    scaffold->markDirty();
}
} // namespace juce
