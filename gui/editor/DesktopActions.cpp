#include "DesktopActions.h"

#include <ClipboardText.h>
#include <WebAddressOpener.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Opening goes through xdg-open on Linux, which reports its failures.
class FrameworkDesktopActions final : public DesktopActions
{
public:
    void openInBrowser(const juce::URL& address, Unopened unopened) override
    {
        // The opener tells from its reaper thread; the caller hears on the message thread.
        WebAddressOpener::shared().open(address.toString(true).toStdString(), [tell = std::move(unopened)] {
            if (tell)
                juce::MessageManager::callAsync(tell);
        });
    }
    void copyToClipboard(const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard(text); }
    juce::String clipboardText() override { return readClipboardText(); }
};

DesktopActions* replacement = nullptr;
} // namespace

DesktopActions& DesktopActions::current()
{
    static FrameworkDesktopActions framework;
    return replacement != nullptr ? *replacement : framework;
}

ScopedDesktopActions::ScopedDesktopActions(DesktopActions& actions) : mPrevious(replacement)
{
    replacement = &actions;
}

ScopedDesktopActions::~ScopedDesktopActions() { replacement = mPrevious; }
