/*
 * Lays out a web address in a box and sizes the row to fit it. Measures flow one way: the row's
 * width fixes the text's width, the wrapped text's height fixes the box, and the box fixes the
 * row's height. The same text is laid out twice with equal settings, one paragraph for queries and
 * one for the painter, so what textArea reports matches what paint draws.
 */
#include "UnopenedAddressField.h"

#include <DroppedErrors.h>
#include <KelComponentWithLabel.h>
#include <KelTextEditor.h>

#include "core/SkCanvas.h"

#include <cmath>

namespace juce
{
namespace
{
// The box sits in its slot and the text in the box as a form's text editor
// has them, so the row reads like the other forms' fields.
constexpr float slotTop = 4, boxInset = 3, textLeft = 6, textTop = 2, textRight = 6, textBottom = 2;
constexpr float minimumBoxHeight = 20;
// The text editor's size and face (KelTextEditor shows its text at 14.5).
constexpr float textSize = 14.5f;
constexpr int32_t italicFace = 1;

// The box's left edge in the row: 104 + 3 = 107.
float drawnBoxLeft() { return float(UnopenedAddressField::boxLeft) + boxInset; }

std::unique_ptr<KelParagraph> wrappedText(const String& address, float width, uint32_t colour)
{
    auto text = std::make_unique<KelParagraph>();
    text->reset(false);
    text->addText(UnopenedAddressField::shownText(address).toStdString(),
                  KelTextStyle(italicFace, colour, 0, 0xFF111111, 0, textSize));
    // A row of 122 units or less leaves no room for text once the insets are taken; the floor of 1
    // keeps the layout width positive.
    text->layout(std::max(1.0f, width));
    return text;
}

// The box's width less the text's side insets: a row of 640 gives 640 - 3 - 107 = 530 for the box
// and 518 for the text. It must follow the box built in the constructor, or lines would wrap at
// the wrong place.
float textWidth(int rowWidth) { return float(rowWidth) - boxInset - textRight - drawnBoxLeft() - textLeft; }
} // namespace

String UnopenedAddressField::shownText(const String& address)
{
    // The added spaces are invisible but real characters: "a/b?c" grows from 5 to 7. This text is
    // for display only; anything copied or opened must use the address itself.
    String shown;
    for (const juce_wchar c : address)
    {
        shown += c;
        if (c == '/' || c == '?' || c == '&')
            shown += juce_wchar(0x200B);
    }
    return shown;
}

void UnopenedAddressField::Painter::paint(SkCanvas* canvas)
{
    try
    {
        if (canvas == nullptr || scaffold == nullptr)
            return;
        paintFieldLabel(canvas, "Address", false, {0, int(slotTop), 96, 26});
        const SkRect drawn = SkRect::MakeXYWH(box.getX(), box.getY(), box.getWidth(), box.getHeight());
        // The outline's colour is looked up at each paint, while the box's and the text's were
        // fixed at construction.
        const SkRRect rounded =
            paintTextFieldBox(canvas, drawn, boxColour, scaffold->findColour(KelTextEditor::outlineColourId), 1.0f);
        // Save and restore keep the rounded clip to the address text, so later drawing on this
        // canvas is not cut by it.
        canvas->save();
        canvas->clipRRect(rounded, true);
        if (text->paragraph != nullptr)
            text->paragraph->paint(canvas, box.getX() + textLeft, box.getY() + textTop);
        canvas->restore();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("address field drawing");
        // The render thread must go on; the row then shows nothing this frame.
    }
}

// mText must stay declared before mPainter, as members are built in that order and the box's
// height is taken from mText.
UnopenedAddressField::UnopenedAddressField(const String& address, int width, uint32_t boxColour)
    : mText(wrappedText(address, textWidth(width), scaffold->findColour(KelTextEditor::textColourId))),
      mPainter(std::make_shared<Painter>(
          wrappedText(address, textWidth(width), scaffold->findColour(KelTextEditor::textColourId)),
          Rectangle<float>(drawnBoxLeft(), slotTop + boxInset, float(width) - boxInset - drawnBoxLeft(),
                           std::max(minimumBoxHeight, std::ceil(mText->height()) + textTop + textBottom)),
          boxColour))
{
    setOpaque(false);
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    // Text 17.2 high gives a box of 18 + 2 + 2 = 22 from 7 to 29, and a row of 29 + 3 + 4 = 36.
    // The smallest box, 20, gives exactly the minimum of 34.
    setSize(width, std::max(minimumHeight, int(std::ceil(mPainter->box.getBottom() + boxInset + slotTop))));
}

// Uses the same offsets from the box as paint does; change them together.
Rectangle<float> UnopenedAddressField::textArea() const
{
    const Rectangle<float> drawn = mPainter->box;
    return {drawn.getX() + textLeft, drawn.getY() + textTop, mText->layoutWidth.get(), mText->height()};
}
} // namespace juce
