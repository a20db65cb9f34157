// The look and feel's tooltip and popup-menu drawing through the raster bridge.
#include "GuiTextHelpers.h"

#include "DroppedErrors.h"
#include "KelLookAndFeel.h"
#include "SkiaGraphicsBridge.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

namespace
{
constexpr int tooltipBackgroundId = juce::TooltipWindow::backgroundColourId;
constexpr int tooltipTextId = juce::TooltipWindow::textColourId;
constexpr int menuTextId = juce::PopupMenu::textColourId;
constexpr int menuHighlightTextId = juce::PopupMenu::highlightedTextColourId;
constexpr int menuHighlightBackgroundId = juce::PopupMenu::highlightedBackgroundColourId;

constexpr const char* tickGlyph = "\xE2\x9C\x94";       // U+2714
constexpr const char* subMenuGlyph = "\xEE\x88\xB8";    // U+E238

// Converting a double outside the int range is undefined, so the value is clamped first and NaN
// becomes 0. A scale of 0 in getTooltipBounds produces exactly such infinities and NaNs.
int saturatingInt(double value)
{
    if (std::isnan(value))
        return 0;
    return int(std::clamp(value, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// The colour with its alpha scaled, rounded half to even and limited to 255.
uint32_t scaledAlpha(uint32_t argb, float factor)
{
    // The menu text alpha 0xD9 is 217; at factor 0.5 that is 108.5, which rounds to the even 108.
    const float alpha = std::nearbyint(float(argb >> 24) * factor);
    return (argb & 0x00FFFFFFu) | (uint32_t(std::clamp(alpha, 0.0f, 255.0f)) << 24);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The space kept inside an item's border on either side.
int menuItemInset(int itemWidth) { return std::min(itemWidth / 20, 5); }

// A submenu shows its arrow when it holds anything but separators, or when the
// item itself has no id.
bool showsSubMenuArrow(const juce::PopupMenu::Item& item)
{
    if (item.subMenu == nullptr)
        return false;
    // An item without an id shows the arrow even if its submenu is empty or holds only separators.
    if (item.itemID == 0)
        return true;
    for (juce::PopupMenu::MenuItemIterator it(*item.subMenu); it.next();)
        if (!it.getItem().isSeparator)
            return true;
    return false;
}
} // namespace

juce::Rectangle<int> KelLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    // The size of an empty text: just the padding that is added to a measured one below.
    int w = 10, h = 2;
    try
    {
        // Only the size matters here, so colour 0 will do; drawTooltip asks for the text again in
        // its real colour.
        const KelParagraph& paragraph = mTooltipTextCache.get(tipText.toStdString(), 0u);
        // Leaves 5 on either side and 1 above and below, matching the offset (5, 1) at which
        // drawTooltip paints.
        w = int(paragraph.longestLine() + 10.0f);
        h = int(paragraph.height() + 2.0f);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("tooltip layout");
        // A text that cannot be laid out still gets a (small) tip.
    }

    // The area is divided by the scale and rounded outwards: at 150 percent a right edge of 1000
    // becomes 666.67 and then 667.
    const double scale = mScalePercent.load() * 0.01;
    const int x0 = saturatingInt(std::floor(parentArea.getX() / scale));
    const int y0 = saturatingInt(std::floor(parentArea.getY() / scale));
    // The edge is summed in double, since position plus size may exceed the int range.
    const int x1 = saturatingInt(std::ceil((double(parentArea.getX()) + parentArea.getWidth()) / scale));
    const int y1 = saturatingInt(std::ceil((double(parentArea.getY()) + parentArea.getHeight()) / scale));
    // Gives a defined result even if high lies below low, which std::clamp does not allow.
    const auto clampInto = [](int v, int low, int high) { return v < low ? low : std::min(v, high); };
    // Wide arithmetic, so areas at the ends of the integer range cannot overflow.
    const int64_t px = clampInto(screenPos.x, x0, x1), py = clampInto(screenPos.y, y0, y1);
    // The tip normally sits 8 to the right of the pointer and 18 below it. Each axis flips on its
    // own when the tip would cross the far edge: with px 390, w 50 and x1 400, 398 + 50 is too
    // far, so x becomes 390 - 50 - 8 = 332.
    const int64_t cx = px + 8, cy = py + 18;
    const int64_t x = cx + w > x1 ? px - w - 8 : cx;
    const int64_t y = cy + h > y1 ? py - h - 8 : cy;
    return {saturatingInt(double(x)), saturatingInt(double(y)), w, h};
}

void KelLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    paintSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            SkPaint background;
            background.setAntiAlias(true);
            background.setColor(mPalette.colourFor(tooltipBackgroundId));
            canvas->drawRect(SkRect::MakeWH(float(width), float(height)), background);
            KelParagraph& paragraph = mTooltipTextCache.get(text.toStdString(), mPalette.colourFor(tooltipTextId));
            // Justification 0, 0 places the text at the rectangle's top left corner, so its zero
            // size has no effect.
            paragraph.paint(canvas, 0, 0, SkRect::MakeXYWH(5, 1, 0, 0));
        },
        juce::Rectangle<float>(0, 0, float(width), float(height)));
}

void KelLookAndFeel::getIdealPopupMenuItemSizeWithOptions(const juce::String& text, bool isSeparator, int,
                                                          int& idealWidth, int& idealHeight,
                                                          const juce::PopupMenu::Options& options)
{
    measureMenuItem(text, isSeparator, idealWidth, idealHeight, options, false);
}

void KelLookAndFeel::measureMenuItem(const juce::String& text, bool isSeparator, int& idealWidth, int& idealHeight,
                                     const juce::PopupMenu::Options& options, bool isHeader)
{
    if (isSeparator)
    {
        // Separators have a fixed size and need no text layout.
        idealWidth = 50;
        idealHeight = 8;
        return;
    }
    const std::string utf8 = text.toStdString();
    float w = 0, h = 0;
    try
    {
        const KelParagraph& paragraph = mMenuTextCache.get(utf8, menuTextStyle(mPalette.colourFor(menuTextId), isHeader));
        w = paragraph.longestLine();
        h = paragraph.height();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("menu item layout");
        // Measured as an empty text: the menu still opens.
    }
    // The extra height surrounds the text offset used in paintMenuItem: an item has 2 above and 2
    // below, a header 4 above and 3 below.
    idealHeight = int(h) + (isHeader ? 7 : 4);
    // A text with an icon glyph reserves 30, the widest glyph column paintMenuItem uses.
    // "Diagnostics" measured at 80.6 gives 80 + 34 + 30 = 144.
    idealWidth = int(w) + 34 + (menuIconGlyph(utf8, isHeader).empty() ? options.getMinimumWidth() : 30);
}

void KelLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                  bool isHighlighted, const juce::PopupMenu::Item& item,
                                                  const juce::PopupMenu::Options&)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    paintSkiaIntoGraphics(
        g, [&](SkCanvas* canvas) { paintMenuItem(canvas, area, isHighlighted, item, false); },
        juce::Rectangle<float>(0, 0, float(clip.getWidth()), float(clip.getHeight())));
}

void KelLookAndFeel::paintMenuItem(SkCanvas* canvas, const juce::Rectangle<int>& area, bool isHighlighted,
                                   const juce::PopupMenu::Item& item, bool isHeader)
{
    const int ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    // Kept optional so that a missing entry can be told from a stored colour of 0.
    const std::optional<uint32_t> menuText = mPalette.lookup(menuTextId);

    if (item.isSeparator)
    {
        SkPaint line;
        line.setAntiAlias(true);
        line.setStyle(SkPaint::kStroke_Style);
        line.setStrokeWidth(1.0f);
        // Takes the menu text's red, green and blue with alpha 0x26, about 15 percent; without a
        // palette entry the line is black at that alpha.
        line.setColor(menuText ? (*menuText & 0x00FFFFFFu) | 0x26000000u : 0x26000000u);
        canvas->drawLine(10.0f, 5.0f, float(aw - 10), 5.0f, line);
        return;
    }

    const bool hasSubMenu = showsSubMenuArrow(item);
    const uint32_t itemColour = item.colour.getARGB();
    // A default juce::Colour is 0, so 0 means the item sets no colour of its own and the palette's
    // menu text applies.
    const uint32_t baseColour = itemColour != 0 ? itemColour : menuText.value_or(0u);
    const SkRect r = SkRect::MakeXYWH(float(ax + 1), float(ay + 1), float(std::max(aw - 2, 0)),
                                      float(std::max(ah - 2, 0)));

    uint32_t textColour;
    // The highlight goes down before any text or glyph, because it would cover them. Its text
    // colour also overrides the item's own colour. A disabled item is never highlighted and is
    // drawn at half alpha instead.
    if (isHighlighted && item.isEnabled)
    {
        SkPaint highlight;
        highlight.setAntiAlias(true);
        highlight.setColor(mPalette.colourFor(menuHighlightBackgroundId));
        canvas->drawRect(r, highlight);
        textColour = mPalette.colourFor(menuHighlightTextId);
    }
    else
    {
        textColour = scaledAlpha(baseColour, item.isEnabled ? 1.0f : 0.5f);
    }

    // From left to right the item holds the tick column, the text with its icon glyph at the far
    // end, and the submenu arrow. For a width of 200 at x 0, inset is 5, avail 188, iconW 14, left
    // 6 and rest 174.
    const int inset = menuItemInset(aw);
    const int avail = std::max(int(r.width()) - 2 * inset, 0);
    const int iconW = std::min(avail, isHeader ? 4 : 14);
    const float left = r.left() + float(inset);
    int rest = avail - iconW;

    if (item.isTicked)
        drawSymbolText(canvas, tickGlyph, textColour, {left - 2, r.top()}, {left + float(iconW) - 2, r.bottom()}, 16);
    if (hasSubMenu)
    {
        const int arrowW = std::min(rest, 16);
        drawSymbolText(canvas, subMenuGlyph, textColour, {left + float(avail - arrowW), r.top()},
                       {left + float(avail), r.bottom()}, 16);
        // Taking the arrow out of rest makes the icon glyph end where the arrow begins. At width
        // 200 the arrow spans 178 to 194 and rest drops to 158, so a 16 wide glyph spans 20 + 158
        // - 16 = 162 to 178.
        rest -= arrowW;
    }
    const float textLeft = float(ax + menuTextLeft(aw, isHeader));

    const std::string text = item.text.toStdString();
    const std::string glyph = menuIconGlyph(text, isHeader);
    if (!glyph.empty())
    {
        const int glyphW = std::min(rest, hasSubMenu ? 16 : 30);
        const float x0 = textLeft + float(rest - glyphW);
        // The factor applies on top of any dimming already in textColour: alpha 217 becomes 163,
        // and a disabled item's 108 becomes 81.
        drawSymbolText(canvas, glyph.c_str(), scaledAlpha(textColour, 0.75f), {x0, r.top()},
                       {x0 + float(glyphW), r.bottom()}, 14);
    }

    KelParagraph& paragraph = mMenuTextCache.get(text, menuTextStyle(textColour, isHeader));
    paragraph.paint(canvas, 0, 0, SkRect::MakeXYWH(textLeft, float(ay + (isHeader ? 4 : 2)), 0, 0));
}

int KelLookAndFeel::menuTextLeft(int itemWidth, bool isHeader)
{
    const int inset = menuItemInset(itemWidth);
    // Repeats the avail calculation of paintMenuItem, so the two must change together or the text
    // will no longer start where the tick column ends. A width of 200 gives 1 + 5 + 14 = 20 for an
    // item and 10 for a header.
    const int avail = std::max(std::max(itemWidth - 2, 0) - 2 * inset, 0);
    return 1 + inset + std::min(avail, isHeader ? 4 : 14);
}

std::string KelLookAndFeel::menuIconGlyph(const std::string& text, bool isHeader)
{
    if (isHeader)
        return {};
    // These comparisons are exact and case-sensitive, so a renamed menu entry loses its glyph, and
    // measureMenuItem then adds the options' minimum width instead of 30.
    if (text == "Language")
        return "\xEE\x84\x9C"; // U+E11C
    if (text == "MIDI Learn")
        return "\xEE\x84\xA0"; // U+E120
    if (text == "Diagnostics")
        return "\xEE\x84\x9E"; // U+E11E
    if (text == "Preferences")
        return "\xEE\x84\x84"; // U+E104
    if (text == "Reset Meters")
        return "\xEE\x84\x9F"; // U+E11F
    if (endsWith(text, "Manual"))
        return "\xEE\x84\x9B"; // U+E11B
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and whatever follows is accepted.
    if (text.rfind("Copy as URL", 0) == 0)
        return "\xEE\x84\x9D"; // U+E11D
    return {};
}
