#include "UnopenedAddressView.h"

#include "CallbackBoundary.h"
#include "DesktopActions.h"

#include <algorithm>
#include <cmath>

namespace
{
// The preset dialogs' look, so every view of the modal viewer reads alike.
constexpr uint32_t white = 0xFFFFFFFF, textStroke = 0xFF111111;
constexpr int fieldColourId = 0x3000002;
constexpr float titleWidth = 296;
// The address row keeps this far from the window's sides, and no wider than
// lines a reader's eye follows back easily.
constexpr int sideMargin = 40, widestRow = 640;

KelTextStyle buttonStyle() { return KelTextStyle(0, white, 1, textStroke, 0, 14.0f); }
} // namespace

UnopenedAddressView::UnopenedAddressView(const juce::String& shownAddress, int width) : address(shownAddress)
{
    setWantsKeyboardFocus(false);

    title = std::make_shared<KelTextBlock>();
    title->style = KelTextStyle(2, white, 1, textStroke, 0, 17.0f);
    title->addText(message);
    title->paragraph->layout(titleWidth);
    title->setBounds(0, 0, int(titleWidth), 12 + int(std::ceil(title->paragraph->height())));
    title->setParagraphForPainting();
    title->setTitle(message);

    const juce::Colour fill(scaffold->findColour(fieldColourId));
    const int rowWidth = std::clamp(width - 2 * sideMargin, UnopenedAddressField::boxLeft + 96, widestRow);
    field = std::make_shared<UnopenedAddressField>(address, rowWidth, fill.getARGB());

    buttons = std::make_shared<KelTextButtonRow>();
    const char* const texts[] = {"Copy", "Close"};
    for (size_t i = 0; i < 2; ++i)
    {
        KelTextButton& button = *buttons->buttons[i];
        button.setText(texts[i], buttonStyle(), false);
        button.setBackgroundKind(1);
        button.setOutline(true);
        button.cycles = false;
        button.setWantsKeyboardFocus(true);
        button.scaffold->setColour(KelTextButton::backgroundOff,
                                   (i == 0 ? fill.interpolatedWith(juce::Colours::white, 0.2f) : fill).getARGB());
        button.scaffold->setColour(KelTextButton::outlineOff, juce::Colours::white.withAlpha(uint8_t(0xB2)).getARGB());
    }
    buttons->buttons[0]->clicked.connect(&UnopenedAddressView::copyClicked, this);
    buttons->buttons[1]->clicked.connect(&UnopenedAddressView::closeClicked, this);

    setSize(std::max(width, 0), getHeight());
    setFields({title, field, buttons});
    resized();
}

// The rows go before the form lets go of its children; the signals' receivers
// disconnect as the Trackable base goes.
UnopenedAddressView::~UnopenedAddressView() { removeAllChildren(); }

bool UnopenedAddressView::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    closeRequest.emit();
    return true;
}

void UnopenedAddressView::copyClicked(unsigned, unsigned)
{
    runAtCallbackBoundary([this] {
        DesktopActions::current().copyToClipboard(address);
        // Nothing else on screen shows that the clipboard took the address.
        setCopyText("Copied");
        startTimer(copiedMs);
    });
}

void UnopenedAddressView::closeClicked(unsigned, unsigned) { closeRequest.emit(); }

void UnopenedAddressView::timerCallback()
{
    stopTimer();
    runAtCallbackBoundary([this] { setCopyText("Copy"); });
}

void UnopenedAddressView::setCopyText(const char* text) { buttons->buttons[0]->setText(text, buttonStyle(), false); }
