#include "UnopenedAddressView.h"

#include "DesktopActions.h"

#include <cmath>

namespace
{
// The preset dialogs' look, so every view of the modal viewer reads alike.
constexpr uint32_t white = 0xFFFFFFFF, textStroke = 0xFF111111;
constexpr int fieldColourId = 0x3000002;
constexpr float titleWidth = 296;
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

    field = std::make_shared<KelTextEditorWithLabel>("Address", false);
    KelTextEditor& editor = *field->editor;
    editor.setTextStyle(KelTextStyle(1, white, 0, textStroke, 0, 16.0f));
    editor.scaffold->setColour(KelTextEditor::backgroundColourId, scaffold->findColour(fieldColourId));
    editor.setConsumeReturnAndEscape(false);
    editor.setText(address);
    editor.setReadOnly(true);
    editor.setSelectAllOnFocus(true);
    editor.moveCaretTo(0, false);

    buttons = std::make_shared<KelTextButtonRow>();
    const KelTextStyle style(0, white, 1, textStroke, 0, 14.0f);
    const juce::Colour fill(scaffold->findColour(fieldColourId));
    const char* const texts[] = {"Copy", "Close"};
    for (size_t i = 0; i < 2; ++i)
    {
        KelTextButton& button = *buttons->buttons[i];
        button.setText(texts[i], style, false);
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

void UnopenedAddressView::copyClicked(unsigned, unsigned) { DesktopActions::current().copyToClipboard(address); }

void UnopenedAddressView::closeClicked(unsigned, unsigned) { closeRequest.emit(); }
