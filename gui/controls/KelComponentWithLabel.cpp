/*
 * Draws the label of a form row and sets up the text-editor variant of that row.
 */
#include "KelComponentWithLabel.h"

#include <TextData.h>

#include "core/SkRect.h"

namespace juce
{
namespace
{
constexpr SkColor labelColour = 0xffffffffu, optionalColour = 0x88ffffffu, outlineColour = 0xff111111u;
constexpr int32_t left = 0, right = 2, centredVertically = 1;
} // namespace

void paintFieldLabel(SkCanvas* canvas, const std::string& label, bool optional, const Rectangle<int>& area)
{
    const SkRect rect = SkRect::MakeXYWH(float(area.getX()), float(area.getY()), float(area.getWidth()),
                                         float(area.getHeight()));
    // Both texts share one area, right and left aligned, so a long label is drawn over "Optional".
    if (optional)
        drawTextInArea(canvas, "Optional", KelTextStyle(1, optionalColour, right, outlineColour, 0, 10),
                       centredVertically, rect);
    drawTextInArea(canvas, label, KelTextStyle(0, labelColour, left, outlineColour, 0, 14), centredVertically, rect);
}

// The base class is built first, so child already exists here and editor shares that same object.
KelTextEditorWithLabel::KelTextEditorWithLabel(const std::string& label, bool optional)
    : KelComponentWithLabel<KelTextEditor>(label, optional), editor(child)
{
    editor->setTextStyle(KelTextStyle(0, 0xffffffffu, 0, outlineColour, 0, 18));
}
} // namespace juce
