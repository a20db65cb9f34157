#pragma once
// Desktop actions for the window's tests: records the addresses the window
// would open, with what it asked to be told when one cannot be opened (a test
// calls it as a desktop without a browser would), and holds its own
// clipboard, so no browser starts and the X selection is left alone.
// Installed for its lifetime. Message thread.

#include "DesktopActions.h"

#include <vector>

class RecordingDesktopActions final : public DesktopActions
{
public:
    void openInBrowser(const juce::URL& address, Unopened told) override
    {
        opened.push_back(address.toString(true));
        unopened.push_back(std::move(told));
    }
    void copyToClipboard(const juce::String& text) override { clipboard = text; }
    juce::String clipboardText() override { return clipboard; }

    std::vector<juce::String> opened;
    std::vector<Unopened> unopened; // one per address opened
    juce::String clipboard;

private:
    ScopedDesktopActions mInstalled{*this};
};
