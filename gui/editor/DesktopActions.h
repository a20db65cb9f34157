#pragma once
// The desktop services the window's commands use: opening a web address in
// the default browser and the system clipboard. Commands reach them through
// current(), so a test puts a recorder in their place and never starts a
// browser or touches the X selection.
//
// Threads: message thread only; an address that could not be opened is told
// on the message thread too. Ownership: the default actions live for the
// process; a ScopedDesktopActions borrows the replacement it is given.

#include <juce_core/juce_core.h>

#include <functional>

class DesktopActions
{
public:
    // Called once, on the message thread, when the address could not be
    // opened (no browser could be started, or it failed), maybe long after
    // openInBrowser returned.
    using Unopened = std::function<void()>;

    virtual ~DesktopActions() = default;

    virtual void openInBrowser(const juce::URL& address, Unopened unopened) = 0;
    virtual void copyToClipboard(const juce::String& text) = 0;
    virtual juce::String clipboardText() = 0;

    // The replacement in place, else the framework's own actions.
    static DesktopActions& current();
};

// Puts other actions in place for its lifetime (tests).
class ScopedDesktopActions
{
public:
    explicit ScopedDesktopActions(DesktopActions& replacement);
    ~ScopedDesktopActions();
    ScopedDesktopActions(const ScopedDesktopActions&) = delete;
    ScopedDesktopActions& operator=(const ScopedDesktopActions&) = delete;

private:
    DesktopActions* mPrevious;
};
