#pragma once
// The editor's keyboard focus traverser: Tab and Shift-Tab move through the
// parameter controls in focus-row order (ControlFocusOrder.h), skipping the
// advanced controls while the pane is closed and every control that cannot
// take the focus now. Made anew for each focus move on the message thread; it
// holds the editor and its control list without owning them, and copies the
// pane flag, so a pane change takes effect at the next move.

#include "KelControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ControlFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    // controls: entry i is the control of parameter i.
    ControlFocusTraverser(juce::Component& editor, const std::vector<std::shared_ptr<KelControl>>& controls,
                          bool advancedPaneOpen);

    // The editor when it wants the keyboard focus and is enabled; the container is not used.
    juce::Component* getDefaultComponent(juce::Component* container) override;
    juce::Component* getNextComponent(juce::Component* current) override;
    juce::Component* getPreviousComponent(juce::Component* current) override;

    // Enabled with its ancestors, showing, wanting focus and not hidden behind
    // a modal view; a missing entry is not accepted.
    static bool acceptsFocus(KelControl* control);

private:
    juce::Component* controlOf(int parameterIndex) const;
    int parameterOf(juce::Component* component) const;

    juce::Component& mEditor;
    const std::vector<std::shared_ptr<KelControl>>& mControls;
    const bool mAdvancedPaneOpen;
};
