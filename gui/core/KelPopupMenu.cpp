/*
 * Supplies popup-menu items that draw through the raster bridge. The menu asks an item for its
 * ideal size first and paints it later, so painting works from the item's current width and
 * height, not the measured ones. Header and drawing items leave background and text to the shared
 * look and feel, while the hosting item paints just a highlight beneath its child. Giving the
 * keyboard focus back to a window after a menu closes is handled here too.
 */
#include "KelPopupMenu.h"

#include "DesktopKeyboardFocus.h"

#include "KelLookAndFeel.h"
#include "SkiaGraphicsBridge.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <algorithm>
#include <cmath>

namespace
{
// A drawing starts where a text item's text does, so a tick keeps the same
// gap before it; items are at least this wide, where the inset stops growing.
constexpr int wideItem = 100;
int drawingColumn(int itemWidth) { return KelLookAndFeel::menuTextLeft(std::max(itemWidth, wideItem), false); }

juce::Rectangle<float> localArea(const juce::Component& c)
{
    return {0, 0, float(c.getWidth()), float(c.getHeight())};
}
} // namespace

KelPopupMenu::Header::Header(const juce::String& text) : juce::PopupMenu::CustomComponent(false)
{
    // The component name is where the text is kept: measuring reads it back, and painting falls
    // back on it when no menu item is attached.
    setName(text);
}

void KelPopupMenu::Header::paint(juce::Graphics& g)
{
    auto* lookAndFeel = dynamic_cast<KelLookAndFeel*>(&getLookAndFeel());
    if (lookAndFeel == nullptr)
        return;
    // The menu's own item carries the header's colour; outside a menu the name stands in.
    const juce::PopupMenu::Item item = getItem() != nullptr ? *getItem() : juce::PopupMenu::Item(getName());
    const juce::Rectangle<int> area(0, 0, getWidth(), getHeight());
    paintSkiaIntoGraphics(
        g, [&](SkCanvas* canvas) { lookAndFeel->paintMenuItem(canvas, area, false, item, true); }, localArea(*this));
}

void KelPopupMenu::Header::getIdealSize(int& idealWidth, int& idealHeight)
{
    if (auto* lookAndFeel = dynamic_cast<KelLookAndFeel*>(&getLookAndFeel()))
        lookAndFeel->measureMenuItem(getName(), false, idealWidth, idealHeight, juce::PopupMenu::Options(), true);
}

void KelPopupMenu::addHeader(juce::PopupMenu& menu, const juce::String& text)
{
    menu.addCustomItem(-1, std::make_unique<Header>(text), nullptr, text);
}

void KelPopupMenu::regainWindowFocus(juce::Component& inWindow)
{
    juce::ComponentPeer* peer = inWindow.getPeer();
    // Without a peer there is no window to focus, and a hidden or already focused window is left
    // alone.
    if (peer == nullptr || !inWindow.isShowing() || peer->isFocused())
        return;
    // The menu's window losing the focus as it closed told the framework the
    // application was left, so that alone does not say another one has it.
    if (juce::Process::isForegroundProcess() || keyboardFocusIsWithNoWindow())
        peer->grabFocus();
}

KelPopupMenu::CustomComponent::CustomComponent(std::unique_ptr<juce::Component> content, int dismissDelayMs,
                                               int repaintIntervalMs)
    : juce::PopupMenu::CustomComponent(false), mContent(std::move(content)), mIdealWidth(0), mIdealHeight(0),
      mDismissDelayMs(dismissDelayMs)
{
    // The content's size is read once, here, so it must be sized beforehand; resizing it later
    // does not change what the menu is told. Null content leaves the ideal size at 0 by 0.
    if (mContent != nullptr)
    {
        mIdealWidth = mContent->getWidth();
        mIdealHeight = mContent->getHeight();
        addAndMakeVisible(*mContent);
    }
    startTimer(repaintIntervalMs);
}

KelPopupMenu::CustomComponent::~CustomComponent()
{
    stopTimer();
}

void KelPopupMenu::CustomComponent::paint(juce::Graphics& g)
{
    if (!isItemHighlighted())
        return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    const float w = float(getWidth()), h = float(getHeight());
    const uint32_t colour = findColour(juce::PopupMenu::highlightedBackgroundColourId).getARGB();
    paintSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            SkPaint paint;
            paint.setAntiAlias(true);
            paint.setColor(colour);
            // Leaves a one-unit margin on each side: a 200 by 24 item is filled from (1, 1) to
            // (199, 23). The lower limit of 0 keeps the rectangle from turning inside out when the
            // item is under 2 units wide or high.
            canvas->drawRect(SkRect::MakeLTRB(1, 1, 1 + std::max(w - 2, 0.0f), 1 + std::max(h - 2, 0.0f)), paint);
        },
        juce::Rectangle<float>(0, 0, float(clip.getWidth()), float(clip.getHeight())));
}

void KelPopupMenu::CustomComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    idealWidth = mIdealWidth;
    idealHeight = mIdealHeight;
}

void KelPopupMenu::CustomComponent::mouseDown(const juce::MouseEvent&)
{
    // The delayed call captures nothing from this item, so it can still run after the menu has
    // deleted it.
    if (mDismissDelayMs != 0)
        juce::Timer::callAfterDelay(mDismissDelayMs, [] { juce::PopupMenu::dismissAllActiveMenus(); });
}

void KelPopupMenu::CustomComponent::timerCallback()
{
    // Repainting the item also repaints the child inside it, which is how changing figures stay
    // current.
    repaint();
}

KelDrawableCustomComponent::KelDrawableCustomComponent(const juce::PopupMenu::Item& item,
                                                       const KeDrawingData::Drawing& drawing,
                                                       const KeDrawingData::Drawing& highlightedDrawing)
    : mItem(item), mDrawing(drawing), mHighlightedDrawing(highlightedDrawing)
{
}

void KelDrawableCustomComponent::getIdealSize(int& idealWidth, int& idealHeight)
{
    // Right and bottom edges are used instead of width and height because the drawing keeps its
    // own origin. One spanning x 4 to 34.5 asks for 35 plus the 20-unit column, 55 in all.
    const juce::Rectangle<float> bounds = mDrawing.getBounds();
    idealWidth = int(std::ceil(bounds.getRight())) + drawingColumn(wideItem);
    idealHeight = int(std::ceil(bounds.getBottom()));
}

void KelDrawableCustomComponent::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> area(0, 0, getWidth(), getHeight());
    const bool highlighted = isItemHighlighted();
    paintSkiaIntoGraphics(
        g,
        [&](SkCanvas* canvas) {
            auto& lookAndFeel = dynamic_cast<KelLookAndFeel&>(getLookAndFeel());
            lookAndFeel.paintMenuItem(canvas, area, highlighted, mItem, false);
            // The shift applies to the drawing alone; the standard item beneath it is already
            // painted at the item's origin.
            canvas->save();
            canvas->translate(float(drawingColumn(getWidth())), 0);
            (highlighted ? mHighlightedDrawing : mDrawing).draw(canvas);
            canvas->restore();
        },
        localArea(*this));
}
