#pragma once
// The address row of the view shown when no browser could open a web
// address: the label "Address" at the left, as the forms' rows have it, and
// the whole address in a field box at the right, wrapped over as many lines
// as it needs (between its parts where one fits, else anywhere), so no part
// of it is hidden however long it is; the view's Copy button copies it.
//
// Threads: built on the message thread; the painter runs on the render thread
// and reads only what construction fixed. Ownership: the view owns the row;
// the Scaffold holds the painter, which has a paragraph of its own, since a
// paragraph's queries and its painting share cached state.

#include <KelComponent.h>
#include <KelParagraph.h>

#include <memory>

namespace juce
{
class UnopenedAddressField : public KelComponent
{
public:
    static constexpr int boxLeft = 104; // where the text fields of the forms start
    static constexpr int minimumHeight = 34;

    class Painter : public PainterBase
    {
    public:
        Painter(std::unique_ptr<KelParagraph> text, Rectangle<float> box, uint32_t boxColour)
            : text(std::move(text)), box(box), boxColour(boxColour)
        {
        }
        // The label, the box and the wrapped address inside it.
        void paint(SkCanvas* canvas) override;

        const std::unique_ptr<KelParagraph> text;
        const Rectangle<float> box; // the box as drawn; the text is inset in it
        const uint32_t boxColour;
    };

    // A row width units wide, its box filled with boxColour; as tall as the
    // wrapped address needs, at least one form row.
    UnopenedAddressField(const String& address, int width, uint32_t boxColour);

    // The address as laid out: a zero-width space after each '/', '?' and
    // '&' lets a line end between its parts rather than inside one.
    static String shownText(const String& address);

    // Message thread: the laid-out address (for measures and queries) and
    // where it is drawn, in the row's coordinates.
    const KelParagraph& text() const { return *mText; }
    Rectangle<float> textArea() const;
    Rectangle<float> box() const { return mPainter->box; }

private:
    const std::unique_ptr<KelParagraph> mText;
    const std::shared_ptr<Painter> mPainter;
};
} // namespace juce

using juce::UnopenedAddressField;
