// Arrow keys and typed value entry of KelControl.
#include "KelControl.h"

#include "ParameterTable.h"

namespace
{
constexpr juce::juce_wchar backquote = 96;

bool isArrow(int keyCode)
{
    return keyCode == juce::KeyPress::upKey || keyCode == juce::KeyPress::downKey || keyCode == juce::KeyPress::leftKey
           || keyCode == juce::KeyPress::rightKey;
}
} // namespace

// An open popup takes this control out of the running for keys, whatever the base rule says.
bool KelControl::isKeyTarget(juce::Component* origin) { return !mPopupOpen && KelKeyHandler::isKeyTarget(origin); }

// Either way this control stops receiving keys: if the editor is disabled or wants no keyboard
// focus, the component that holds the focus gives it up instead.
void KelControl::moveFocusToEditor()
{
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor != nullptr && editor->getWantsKeyboardFocus() && editor->isEnabled())
        editor->grabKeyboardFocus();
    else if (juce::Component* focused = juce::Component::getCurrentlyFocusedComponent())
        focused->giveAwayKeyboardFocus();
}

// Returns whether the key was consumed. With no focused component, or one outside this control, it
// refuses at once, so typed text and gestures stay untouched.
bool KelControl::keyDown(const HeldKey& held)
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != this && !isParentOf(focused))
        return false;
    const int code = held.key.getKeyCode();
    if (code == juce::KeyPress::tabKey)
    {
        commitTypedEntry();
        // Only Shift on its own goes backwards; Tab with any other modifier combination moves
        // forward.
        moveKeyboardFocusToSibling(held.key.getModifiers().getRawFlags() != juce::ModifierKeys::shiftModifier);
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        // With double-click entry, Return is consumed even when nothing was typed, because it also
        // ends the control's hold on the keyboard. Otherwise it is consumed only if there was text
        // to commit.
        const bool committed = commitTypedEntry();
        if (doubleClickKeyEntry() != 1)
            return committed;
        moveFocusToEditor();
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        cancelTypedEntry();
        moveFocusToEditor();
        return true;
    }
    if (code == juce::KeyPress::backspaceKey)
        return eraseLastCharacter();
    if (isArrow(code))
    {
        // A half-typed entry is dropped first, so the step works from the parameter's value and no
        // stale text stays over the result.
        cancelTypedEntry();
        arrowKeyDown(held);
        return true;
    }
    return typeCharacter(held.key.getTextCharacter());
}

void KelControl::arrowKeyDown(const HeldKey& held)
{
    // The gesture opened here stays open across repeats until keyUp ends it: a press with three
    // repeats gives one begin, up to four steps and one end. Beginning again on a repeat would
    // leave gestures that no release closes.
    if (!held.isRepeat)
        beginGesture(juce::KelAudioParameter::keyboardGesture);
    const int code = held.key.getKeyCode();
    const int modifiers = keyModifiersOf(held.key.getModifiers().getRawFlags());
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        decrementValue(modifiers);
    else
        incrementValue(modifiers);
}

bool KelControl::keyUp(const HeldKey& held)
{
    if (!isArrow(held.key.getKeyCode()))
        return false;
    // The release can arrive without its press having been seen here, for instance when the focus
    // moved in between, so only a gesture that is counted as open is ended.
    if (mParameter->mGestureCounts.at(juce::KelAudioParameter::keyboardGesture) > 0)
        endGesture(juce::KelAudioParameter::keyboardGesture);
    return true;
}

bool KelControl::typeCharacter(juce::juce_wchar c)
{
    // The two shortcuts work only before any text is typed; later the same characters are tested
    // as part of the entry.
    if (mTypedText.isEmpty())
    {
        if (c == backquote)
        {
            commitTypedEntry();
            moveKeyboardFocusToSibling(false);
            return true;
        }
        if ((c == 't' || c == 'T') && mTap)
        {
            registerTap(1, juce::Time::currentTimeMillis());
            return true;
        }
    }
    if (mOptions.entryMode == EntryMode::choice && c <= 255 && juce::CharacterFunctions::isDigit(c))
    {
        setTypedText(mTypedText + juce::String::charToString(c));
        // With fewer than ten choices one digit is enough and commits at once. With twelve, "1"
        // may still become "12", so the time is noted and the commit stays pending for
        // choiceCommitDelayNs.
        if (choiceCount(int(mParameterIndex)) >= 10)
        {
            mLastTypedTimeNs = steadyNowNs();
            mAutoCommitPending = true;
            mCaretPhase = 0;
            markTextDirty();
        }
        else
        {
            commitTypedEntry();
        }
        return true;
    }
    if (mTypedText.isNotEmpty() || !juce::CharacterFunctions::isWhitespace(c))
    {
        const juce::String candidate = mTypedText + juce::String::charToString(c);
        // The whole candidate is tested, not just the new character, so the stored text fits the
        // entry mode after each keystroke. A key without a character gives 0 and is refused.
        if (c != 0 && typedTextFits(mOptions.entryMode, mTraits.acceptsTempoSync, candidate))
        {
            setTypedText(candidate);
            mCaretPhase = 0;
            markTextDirty();
            return true;
        }
    }
    // While an entry is open, a rejected character is still consumed rather than passed on as a
    // shortcut.
    return mTypedText.isNotEmpty();
}

bool KelControl::eraseLastCharacter()
{
    if (mOptions.entryMode == EntryMode::none || mOptions.entryMode == EntryMode::choice || mTypedText.isEmpty())
        return false;
    setTypedText(mTypedText.dropLastCharacters(1));
    mCaretPhase = 0;
    markTextDirty();
    return true;
}

void KelControl::setTypedText(const juce::String& text)
{
    // typedTextChanged runs only on a real change, after the new text is stored.
    if (text == mTypedText)
        return;
    mTypedText = text;
    typedTextChanged(mTypedText);
}

void KelControl::cancelTypedEntry()
{
    if (mOptions.entryMode == EntryMode::none)
        return;
    setTypedText({});
    if (mOptions.entryMode != EntryMode::choice)
        markTextDirty();
}

// Returns true whenever there was text, even if it gave no value: the entry is then cleared and
// the parameter left alone.
bool KelControl::commitTypedEntry()
{
    if (mTypedText.isEmpty())
        return false;
    const juce::String text = mTypedText;
    std::optional<float> value;
    if (mOptions.entryMode == EntryMode::choice)
    {
        value = typedChoiceValue(int(mParameterIndex), text, [this](float v) { return mParameter->isValueAllowed(v); });
        setTypedText({});
    }
    else
    {
        // A tempo is handed over only while the host's is valid; otherwise the parser gets none
        // rather than a default.
        const auto current = settings();
        const TypedValueContext context{int(mParameterIndex), mTraits.acceptsTempoSync,
                                        current->hostBpmValid ? std::optional<double>(current->hostBpm) : std::nullopt};
        value = typedNumberValue(context, text);
        cancelTypedEntry();
    }
    if (value)
    {
        beginGesture(juce::KelAudioParameter::keyboardGesture);
        // The guard ends the gesture when this block is left, also by an exception.
        juce::ParameterGestureGuard guard(*mParameter, juce::KelAudioParameter::keyboardGesture);
        setPlainValue(true, *value);
        if (mOptions.entryMode == EntryMode::choice)
            startAnimation(Painter::commitAnimation);
    }
    return true;
}
