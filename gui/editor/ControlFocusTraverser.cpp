/*
 * Ties the pure row search to JUCE: the focused component becomes a parameter index, the search
 * picks another index, and that becomes a component again. An index of -1 stands for no control on
 * the way in and on the way out.
 */
#include "ControlFocusTraverser.h"

#include "ControlFocusOrder.h"

ControlFocusTraverser::ControlFocusTraverser(juce::Component& editor,
                                             const std::vector<std::shared_ptr<KelControl>>& controls,
                                             bool advancedPaneOpen)
    : mEditor(editor), mControls(controls), mAdvancedPaneOpen(advancedPaneOpen)
{
}

bool ControlFocusTraverser::acceptsFocus(KelControl* control)
{
    if (control == nullptr)
        return false;
    // isEnabled covers the ancestors, isShowing the visibility of the whole chain.
    if (!control->isEnabled() || !control->isVisible() || !control->isShowing() || !control->getWantsKeyboardFocus())
        return false;
    // A control can pass all the JUCE tests above and still be refused by this flag.
    return !control->painter().staging.accentHidden;
}

juce::Component* ControlFocusTraverser::controlOf(int parameterIndex) const
{
    // JUCE takes a null pointer as no component to move to.
    return parameterIndex < 0 ? nullptr : mControls.at(size_t(parameterIndex)).get();
}

int ControlFocusTraverser::parameterOf(juce::Component* component) const
{
    // The cast gives null for a null component and for one that is not a KelControl, and both
    // start the search from no control.
    const auto* control = dynamic_cast<KelControl*>(component);
    return control == nullptr ? -1 : int(control->parameterIndex());
}

juce::Component* ControlFocusTraverser::getDefaultComponent(juce::Component*)
{
    return mEditor.getWantsKeyboardFocus() && mEditor.isEnabled() ? &mEditor : nullptr;
}

juce::Component* ControlFocusTraverser::getNextComponent(juce::Component* current)
{
    // The lambda runs only during this call, so holding this is enough. A null list entry is
    // refused by acceptsFocus.
    return controlOf(nextFocusParameter(parameterOf(current), mAdvancedPaneOpen, [this](int index) {
        return acceptsFocus(mControls.at(size_t(index)).get());
    }));
}

juce::Component* ControlFocusTraverser::getPreviousComponent(juce::Component* current)
{
    return controlOf(previousFocusParameter(parameterOf(current), mAdvancedPaneOpen, [this](int index) {
        return acceptsFocus(mControls.at(size_t(index)).get());
    }));
}
