/*
 * Shows a text as an underlined line and opens an address when it is pressed. setText publishes
 * the string and raises a flag; the next paint that finds the flag up shapes the line, then every
 * paint places it from its measured bounds. Both paint and mouseDown catch whatever is thrown and
 * record it in DroppedErrors.
 */
#include "KelClickableLink.h"

#include "DroppedErrors.h"
#include "core/SkCanvas.h"
#include "core/SkPaint.h"

namespace juce
{
void KelClickableLink::Painter::paint(SkCanvas* canvas)
{
    try
    {
        // The flag is cleared before the text is loaded, so a text stored in between is either
        // picked up here or raises the flag again for the next paint.
        if (changed.exchange(false))
            if (const std::shared_ptr<std::string> shown = text.load())
                line.shape(*shown, KelTextStyle(2, 0xFFFFFFFF, 1, 0xFF111111, 0, 20.0f), {0, 0});
        const float w = scaffold != nullptr ? float(scaffold->bounds.getWidth()) : 0.0f;
        const float h = scaffold != nullptr ? float(scaffold->bounds.getHeight()) : 0.0f;
        const SkRect& b = line.bounds;
        // Subtracting the bounds' own offset centres the visible line: with w 300, left 2 and
        // width 100, x is 98 and the line spans 100 to 200.
        const float x = line.style.justification == 0   ? -b.left()
                        : line.style.justification == 2 ? w - b.right()
                                                        : w / 2 - b.left() - b.width() / 2;
        const float y = h / 2 - b.top() - b.height() / 2 - 2;
        SkPaint underline;
        underline.setAntiAlias(true);
        underline.setStyle(SkPaint::kStroke_Style);
        underline.setStrokeWidth(2);
        underline.setColor(0x55FFFFFF);
        if (canvas != nullptr)
            canvas->drawLine(x + b.left(), y + b.bottom() + 3, x + b.right(), y + b.bottom() + 3, underline);
        line.draw(canvas, {x, y}, SkRect::MakeEmpty());
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("link drawing");
        // The render thread must go on; the link then shows nothing this frame.
    }
}

KelClickableLink::KelClickableLink() : painter(std::make_shared<Painter>())
{
    setOpaque(false);
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

void KelClickableLink::setURL(const String& address) { url = URL(address); }

void KelClickableLink::setText(const std::string& newText)
{
    // The text goes in before the flag. The other way round, a paint could clear the flag, shape
    // the old text and never come back for the new one.
    painter->text.store(std::make_shared<std::string>(newText));
    painter->changed.store(true);
    scaffold->markDirty();
}

void KelClickableLink::mouseMove(const MouseEvent&) { setMouseCursor(MouseCursor::PointingHandCursor); }

void KelClickableLink::mouseDown(const MouseEvent&)
{
    try
    {
        if (url.toString(true).isNotEmpty() && openURL)
            openURL(url);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("link opening");
        // Nothing thrown by the opener may leave a mouse callback.
    }
}
} // namespace juce
