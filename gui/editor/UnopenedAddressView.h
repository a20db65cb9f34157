#pragma once
// What the window shows in its modal viewer when a web address (the manual,
// the current settings' link, a preset dialog's help link) could not be
// opened in a browser: a short message and the whole address, wrapped in its
// field, so the user can copy it and open it elsewhere; "Copy" puts it on the
// clipboard and reads "Copied" for a moment to say so, and "Close" (like the
// viewer's Dismiss and Escape) asks the window to go back to the view before.
//
// Threads: message thread only. Ownership: the modal viewer owns the view;
// the view owns its rows (shared with the form).

#include "UnopenedAddressField.h"

#include <KelGenericForm.h>
#include <KelSignals.h>
#include <KelTextBlock.h>
#include <KelTextButton.h>

#include <memory>

class UnopenedAddressView : public KelGenericForm, public KelSignals::Trackable, private juce::Timer
{
public:
    static constexpr const char* message = "No browser could be opened.";
    // How long "Copy" reads "Copied" after a click.
    static constexpr int copiedMs = 1500;

    // A view as wide as the window it covers.
    UnopenedAddressView(const juce::String& address, int width);
    ~UnopenedAddressView() override;

    // Return closes the view.
    bool keyPressed(const juce::KeyPress& key) override;

    KelSignals::Signal<void()> closeRequest;
    const juce::String address;
    std::shared_ptr<KelTextBlock> title;
    std::shared_ptr<UnopenedAddressField> field;
    std::shared_ptr<KelTextButtonRow> buttons; // 0 "Copy", 1 "Close"

private:
    void copyClicked(unsigned, unsigned);
    void closeClicked(unsigned, unsigned);
    // Message thread: "Copied" goes back to "Copy".
    void timerCallback() override;
    void setCopyText(const char* text);
};
