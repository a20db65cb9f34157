#pragma once
// A component that shows one paragraph of text (dialog messages, notes).
// The owner adds text, lays the paragraph out at the width it wants, sizes
// the block to the paragraph's height and hands the paragraph to the painter
// with setParagraphForPainting.
//
// Threads: the component and its paragraph live on the message thread; the
// painter runs on the render thread and receives the paragraph whole through
// an atomic shared pointer, so a paint sees the old or the new text, never a
// mix. The owner finishes a paragraph (text, layout) before handing it over
// and does not change it afterwards.

#include "KelComponent.h"
#include "KelParagraph.h"
#include "KelTextStyle.h"

#include <atomic>
#include <memory>
#include <string>

namespace juce
{
class KelTextBlock : public KelComponent
{
public:
    class Painter : public PainterBase
    {
    public:
        // Paints the paragraph at (0, 0) when it holds text and was built.
        void paint(SkCanvas* canvas) override;
        std::atomic<std::shared_ptr<KelParagraph>> paragraph;
    };

    KelTextBlock();

    // Appends text in the block's style; the first text after construction
    // or after the paragraph was emptied starts it over.
    void addText(const std::string& text);
    // Stores the paragraph into the painter and marks the picture dirty.
    void setParagraphForPainting();

    KelTextStyle style{1, 0xFFFFFFFF, 0, 0xFF111111, 0, 14.0f};
    std::shared_ptr<KelParagraph> paragraph; // created on first addText
    const std::shared_ptr<Painter> painter;
};
} // namespace juce

using juce::KelTextBlock;
