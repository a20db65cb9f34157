#pragma once
// The least control kind over the base, as the real kinds use it: a press
// goes to the base, then to the modifier clicks, and anchors a drag; a drag
// re-bases on modifier changes and moves by the pointer's distance. Its clock
// for the choice entry's commit delay is set by the test.

#include "KelControl.h"

class TestControlKind : public KelControl
{
public:
    TestControlKind(juce::KelAudioParameter* parameter, unsigned index, KelControlOptions options)
        : KelControl(parameter, index, options)
    {
        updateMouseCursor();
        updateParameterState();
        valueChanged();
        refresh(true);
    }

    // The options a slider or a choice control passes to the base.
    static KelControlOptions slider(unsigned index)
    {
        return {entryModeFor(controlTraits(int(index))), false, true, false, false};
    }
    static KelControlOptions choice(unsigned index)
    {
        return {entryModeFor(controlTraits(int(index))), true, false, true, true};
    }

    void mouseDown(const juce::MouseEvent& event) override
    {
        if (handlePress(event) || handleModifierClick(keyModifiersOf(event.mods.getRawFlags())))
            return;
        mDragAnchor = event.getPosition();
        mDragStartValue = mValue.load();
    }

    void mouseDrag(const juce::MouseEvent& event) override
    {
        const int modifiers = keyModifiersOf(event.mods.getRawFlags());
        if (rebaseDrag(modifiers, true, event.getPosition()))
            return;
        const juce::Point<int> delta = event.getPosition() - mDragAnchor.get();
        applyDragDelta(stepClassFor(modifiers), mDragStartValue.get(), delta.toFloat());
    }

    int64_t steadyNowNs() const override { return nowNs; }
    int64_t nowNs = 0;
};
