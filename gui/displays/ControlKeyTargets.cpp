/*
 * Turns scene key records into JUCE key presses for a parameter control, and moves keyboard focus
 * between components on the scene's behalf.
 */
#include "ControlKeyTargets.h"

juce::KeyPress keyPressOf(const SketchKey& key)
{
    return juce::KeyPress(key.keyCode, juce::ModifierKeys(key.modifierFlags), juce::juce_wchar(key.textCharacter));
}

namespace
{
KelKeyHandler::HeldKey heldKeyOf(const SketchKey& key, bool isRepeat, juce::Component* origin)
{
    return KelKeyHandler::HeldKey{keyPressOf(key), key.eventTimeMs, key.pressTimeMs, isRepeat, origin};
}
} // namespace

void ControlKeyTarget::arrowKeyDown(const SketchKey& key)
{
    // insert() reports false for a key already in the set, so a second press before keyUp() counts
    // as a repeat; keyUp() erases the code and the next press starts afresh.
    const bool isRepeat = !mKeysDown.insert(key.keyCode).second;
    mControl.arrowKeyDown(heldKeyOf(key, isRepeat, &mControl));
}

void ControlKeyTarget::keyUp(const SketchKey& key)
{
    mKeysDown.erase(key.keyCode);
    mControl.keyUp(heldKeyOf(key, false, &mControl));
}

bool ControlKeyTarget::moveFocusFromControl(bool forward)
{
    const auto traverser = mControl.createFocusTraverser();
    if (!traverser)
        return false;
    juce::Component* next = forward ? traverser->getNextComponent(&mControl) : traverser->getPreviousComponent(&mControl);
    if (next == nullptr)
        return false;
    next->grabKeyboardFocus();
    return true;
}

void ComponentKeyOrigin::returnFocusToEditor()
{
    // An editor that is missing, disabled or does not want focus cannot take it, so whichever
    // component holds focus gives it away instead.
    auto* editor = mComponent.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (juce::Component* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

void ComponentKeyOrigin::focusPreviousSibling()
{
    mComponent.moveKeyboardFocusToSibling(false);
}
