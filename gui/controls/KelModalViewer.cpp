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
    if (!(alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return uint8_t(std::nearbyint(alpha * 255.0f));
}

void KelModalViewer::Painter::paint(SkCanvas* canvas)
{
    const uint32_t c = scaffold != nullptr ? scaffold->findColour(ownColourId(2)) : 0u;
    canvas->drawColor((c & 0x00FFFFFFu) | (uint32_t(modalDimAlphaByte(alpha.load())) << 24), SkBlendMode::kSrc);
}

KelModalViewer::KelModalViewer()
{
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(true);
    dismissButton = std::make_shared<KelTextButton>(0, 1);
    dismissButton->setText(dismissGlyph, KelTextStyle(dismissFontId, scaffold->findColour(ownColourId(3)), 1,
                                                      0xff111111u, 0, dismissGlyphSize),
                           false);
    dismissButton->storedTooltip = "Dismiss";
    dismissButton->clicked.connect(&KelModalViewer::dismissClicked, this);
    painter = std::make_shared<Painter>();
    painter->scaffold = scaffold.get();
    setPainter(painter);
}

// Members go in reverse order (painter, retired content, content, button,
// settings, signal), then the Trackable disconnects and the updater cancels.
KelModalViewer::~KelModalViewer() = default;

void KelModalViewer::dismissClicked(unsigned, unsigned)
{
    dismissSignal.emit();
}

bool KelModalViewer::keyPressed(const juce::KeyPress& key)
{
    try
    {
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

void KelModalViewer::handleAsyncUpdate()
{
    releaseRetiredContent();
}

void KelModalViewer::releaseRetiredContent()
{
    retiredContent.clear();
}
