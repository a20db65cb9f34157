/*
 * Puts one view at a time over a dimmed background and takes it away again. present() clears the
 * previous view, stores the request, adds the view and then the button, and places the focus;
 * hide() ends with the same clearing. The Dismiss button and Escape only emit dismissSignal, so
 * closing is left to whoever is connected to it.
 */
#include "KelModalViewer.h"

#include "DroppedErrors.h"
#include "KelPalette.h"

#include "core/SkBlendMode.h"
#include "core/SkCanvas.h"

#include <cmath>

namespace
{
constexpr const char* dismissGlyph = "\xEE\xA4\x86"; // U+E906
constexpr int32_t dismissFontId = 3;
constexpr float dismissGlyphSize = 21.0f;
} // namespace

uint8_t modalDimAlphaByte(float alpha)
{
    // Written as a negated comparison so that a NaN also gives 0 and never reaches the conversion
    // below.
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return uint8_t(std::nearbyint(alpha * 255.0f));
}

void KelModalViewer::Painter::paint(SkCanvas* canvas)
{
    const uint32_t c = scaffold != nullptr ? scaffold->findColour(ownColourId(2)) : 0u;
    // Source mode replaces the pixels together with their alpha, so repeated paints do not add up
    // to a darker layer. The opacity comes from alpha alone, since the colour's own top byte is
    // masked off: 0.925 gives 236.
    canvas->drawColor((c & 0x00FFFFFFu) | (uint32_t(modalDimAlphaByte(alpha.load())) << 24), SkBlendMode::kSrc);
}

KelModalViewer::KelModalViewer()
{
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
    dismissButton = std::make_shared<KelTextButton>(0, 1);
    dismissButton->setText(
        dismissGlyph,
        KelTextStyle(dismissFontId, scaffold->findColour(ownColourId(3)), 1, 0xff111111u, 0, dismissGlyphSize), false);
    dismissButton->storedTooltip = "Dismiss";
    dismissButton->clicked.connect(&KelModalViewer::dismissClicked, this);
    painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

// Members go in reverse order (painter, retired content, content, button,
// settings, signal), then the Trackable disconnects and the updater cancels.
KelModalViewer::~KelModalViewer() = default;

void KelModalViewer::dismissClicked(unsigned, unsigned) { dismissSignal.emit(); }

bool KelModalViewer::keyPressed(const juce::KeyPress& key)
{
    try
    {
        // When dismissal is not allowed, Escape goes to the content like any other key.
        if (dismissable && key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            dismissSignal.emit();
            return true;
        }
        return content != nullptr && content->keyPressed(key);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("dialog key");
        // A failing close or view must not take the window down with it.
        return true;
    }
}

void KelModalViewer::resized()
{
    if (getNumChildComponents() > 0)
        getChildComponent(0)->setBounds(0, 0, getWidth(), getHeight());
}

void KelModalViewer::handleAsyncUpdate() { releaseRetiredContent(); }

void KelModalViewer::releaseRetiredContent() { retiredContent.clear(); }

void KelModalViewer::present(std::shared_ptr<juce::Component> view, const ModalSettings& request,
                             juce::Rectangle<int> area)
{
    // Must come first: it resets dismissable and settings, which are filled from the new request
    // below.
    clearContent();
    painter->alpha = 0.925f;
    scaffold->markDirty();
    dismissable = request.dismissable;
    settings = request.entries;
    dismissButton->setVisible(request.dismissable);
    repaint();

    content = std::move(view);
    // The content is added before the button because resized() stretches child 0 over the whole
    // viewer.
    addChild(content);
    // JUCE calls resized() only when the size changes, so a viewer reopened at the same size would
    // leave the new view without bounds if they were not set here.
    if (!getLocalBounds().isEmpty())
        content->setBounds(getLocalBounds());
    if (request.dismissable)
    {
        dismissButton->resetHover();
        addChild(dismissButton);
    }
    setBounds(area);
    // A square of 28, 4 from the top and right edges: in a width of 800 it spans 768 to 796.
    dismissButton->setBounds(area.getWidth() - 32, 4, 28, 28);
    setVisible(true);
    showing = true;
    if (isShowing())
    {
        // A view that takes no focus itself but holds fields (a preset dialog)
        // passes it to its first field, so typing goes there at once.
        const bool contentTakesFocus =
            content->getWantsKeyboardFocus()
            || content->createKeyboardFocusTraverser()->getDefaultComponent(content.get()) != nullptr;
        if (contentTakesFocus)
            content->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    }
}

void KelModalViewer::hide()
{
    setVisible(false);
    showing = false;
    clearContent();
}

void KelModalViewer::clearContent()
{
    // Counting down keeps the remaining indices valid as children are removed.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent(i);
    childComponents.clear();
    dismissable = false;
    settings.clear();
    // A dialog closing itself from its own button handler outlives that handler.
    if (content != nullptr)
    {
        // Several views closed before the update runs are all kept in the list, and the one
        // pending update releases them together.
        retiredContent.push_back(std::move(content));
        triggerAsyncUpdate();
    }
    content.reset();
}
