#pragma once
// An underlined line of text that opens a web address when clicked (the
// preset dialogs' help link, which the window opens through its own opener,
// so where no browser opens it the window says so and shows the address).
//
// Threads: the component lives on the message thread; its painter runs on the
// render thread. The text reaches the painter whole through an atomic shared
// pointer and a changed flag, and the painter reshapes its line on the first
// paint after each change.

#include "KelComponent.h"
#include "TextData.h"
#include "WebAddressOpener.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace juce
{
class KelClickableLink : public KelComponent
{
public:
    class Painter : public PainterBase
    {
    public:
        // The line centred in the component's size, 2 units above the middle,
        // with a faint underline 3 units below its baseline.
        void paint(SkCanvas* canvas) override;

        std::atomic<bool> changed{false};
        std::atomic<std::shared_ptr<std::string>> text;
        TextData line;
    };

    KelClickableLink();

    void setURL(const String& address);
    const URL& getURL() const { return url; }
    // Hands a new text to the painter and marks the picture dirty.
    void setText(const std::string& text);

    void mouseMove(const MouseEvent& event) override;
    // Opens the address (when there is one) in the default browser.
    void mouseDown(const MouseEvent& event) override;

    // What opens an address; tests put their own here so no browser starts.
    std::function<void(const URL&)> openURL = [](const URL& u) {
        WebAddressOpener::shared().open(u.toString(true).toStdString());
    };

    const std::shared_ptr<Painter> painter;

private:
    URL url;
};
} // namespace juce

using juce::KelClickableLink;
