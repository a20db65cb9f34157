#pragma once
// Desktop actions for the window's tests: records the addresses the window
// would open and holds its own clipboard, so no browser starts and the X
// selection is left alone. Installed for its lifetime. Message thread.

#include "DesktopActions.h"

#include <vector>

class RecordingDesktopActions final : public DesktopActions
{
public:
    void openInBrowser(const juce::URL& address) override { opened.push_back(address.toString(true)); }
    void copyToClipboard(const juce::String& text) override { clipboard = text; }
    juce::String clipboardText() override { return clipboard; }

    std::vector<juce::String> opened;
    juce::String clipboard;

private:
    ScopedDesktopActions mInstalled{*this};
};
