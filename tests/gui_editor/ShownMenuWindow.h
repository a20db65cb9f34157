// The window a menu of the editor opened on the desktop, for tests that check
// a menu still opens in whatever surroundings they set up. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mrvtest
{
// The first visible desktop window other than the editor's own, or null.
inline const juce::Component* shownMenuWindow(const juce::Component& editor)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (juce::Component* c = desktop.getComponent(i); c != &editor && c->isVisible())
            return c;
    return nullptr;
}
} // namespace mrvtest
