/*
 * Derives a control's behaviour from its parameter's table row, then answers questions about it.
 * controlTraits fills the traits once, and the other functions read them without changing them.
 * The any-of rule takes two calls: anyOfControllers lists who may enable the control, and
 * isControlDisabled weighs that list against the current switches. Nothing here keeps state, so
 * the caller holds the traits and the list.
 */
#include "ControlTraits.h"

#include "ParameterSteps.h"
#include "ParameterTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
constexpr int unitHz = 5, unitRatio = 10, unitTime = 8, unitBeats = 13;

// Scales before clamping, so values outside 0 to 1 end at 0 or 255. Halves round to even in the
// default rounding mode: 0.5 gives 127.5, stored as 128.
uint8_t channel8(float v) { return uint8_t(std::clamp(std::nearbyint(v * 255.0f), 0.0f, 255.0f)); }
} // namespace

ControlTraits controlTraits(int index)
{
    // Checked before parameterSpec is asked, so a bad index fails here with a known exception.
    if (index < 0 || index >= numControlParameters)
        throw std::out_of_range("array::at");
    return controlTraits(parameterSpec(index));
}

ControlTraits controlTraits(const ParameterSpec& spec)
{
    // Fields not assigned below (inverted, momentary, anyOf, allOf, excludedHitRects) keep the
    // defaults of the struct.
    const int index = spec.index;
    ControlTraits t;
    t.index = index;
    t.controlKind = spec.controlKind;
    t.unitType = spec.valueKind;
    t.visualStyle = spec.controlStyle;
    t.pane = spec.pane;
    t.discrete = spec.discreteKind == 1;
    // Parameters 0 and 1 count as starting at zero whatever minimum their row gives, so they never
    // become bipolar.
    const float minimum = index <= 1 ? 0.0f : spec.minValue;
    t.bipolar = !t.discrete && minimum < 0.0f;
    t.horizontal = spec.horizontal;
    t.tapScale = spec.tapFactor;
    t.noteEntry = spec.valueKind == unitHz;
    // A kind that takes note names is kept out, so from a table row it is kinds 8 and 13 that set
    // this.
    t.acceptsTempoSync = (t.unitType == unitHz && !t.noteEntry) || t.unitType == unitTime || t.unitType == unitBeats;
    t.bounds = spec.bounds;
    t.valueArea = spec.innerBounds;
    t.hoverMarkers = {spec.cornerMarkOrigin.x, spec.cornerMarkOrigin.y, spec.cornerMarkSize.x, spec.cornerMarkSize.y};
    // The table's first accent is the one on light panels, its second the brighter one on dark panels.
    t.lightAccent = spec.accentColour;
    t.darkAccent = spec.accentColourLight;
    t.name = spec.name;
    // The table's second style is the value text's justification (the pre and
    // post gains sit at the right edge of their panel).
    t.textJustification = spec.controlStyle2;
    const TextStyleSpec& layout = spec.textStyles.at(0);
    t.valueFontId = layout.fontId;
    t.valueFontSize = layout.size;
    return t;
}

std::map<unsigned, bool> anyOfControllers(const ControlTraits& traits)
{
    std::map<unsigned, bool> controllers;
    // isControlDisabled does not look at the controllers without the any-of rule, so an empty map
    // is enough.
    if (!traits.anyOf)
        return controllers;
    for (int i = 0; i < numControlParameters; ++i)
    {
        // An all-of parameter can only veto. If it were listed here too, its being on would count
        // as enabling the control.
        if (std::find(traits.allOf.begin(), traits.allOf.end(), i) != traits.allOf.end())
            continue;
        const std::vector<int32_t>& dependents = parameterSpec(i).disableTargets;
        if (std::find(dependents.begin(), dependents.end(), traits.index) != dependents.end())
            controllers[unsigned(i)] = true;
    }
    return controllers;
}

EntryMode entryModeFor(const ControlTraits& traits)
{
    switch (traits.controlKind)
    {
    case 0:
        return traits.unitType == unitHz && traits.noteEntry ? EntryMode::numberOrNote
               : traits.unitType == unitRatio                 ? EntryMode::ratio
                                                              : EntryMode::number;
    case 6:
        return traits.unitType == unitHz && traits.noteEntry ? EntryMode::numberOrNote : EntryMode::number;
    case 12:
        // Kind 12 is split by unit: 0 picks from choices, 5 takes numbers or notes, the rest take
        // plain numbers.
        return traits.unitType == 0 ? EntryMode::choice : traits.unitType == unitHz ? EntryMode::numberOrNote
                                                                                   : EntryMode::number;
    case 1: case 2: case 3: case 13:
        return traits.momentary ? EntryMode::none : EntryMode::choice;
    case 7: case 8:
        return EntryMode::choice;
    default:
        return EntryMode::none;
    }
}

uint32_t accentArgb(const ControlTraits& traits, int theme)
{
    const ColourSpec& c = theme == 1 ? traits.darkAccent : traits.lightAccent;
    // Alpha is fixed at 255 and the table's own is not read. Red 1, green 0.5 and blue 0 give
    // 0xffff8000.
    return 0xff000000u | uint32_t(channel8(c.red)) << 16 | uint32_t(channel8(c.green)) << 8 | channel8(c.blue);
}

bool isControlDisabled(const ControlTraits& traits, const std::array<bool, numControlParameters>& switchedOff,
                       const std::map<unsigned, bool>& controllers)
{
    // The array is not filtered by parameter here, so it must hold only the switch-offs that
    // concern this control.
    if (!traits.anyOf)
        return std::any_of(switchedOff.begin(), switchedOff.end(), [](bool off) { return off; });
    if (switchedOff[size_t(traits.index)])
        return true;
    for (int i : traits.allOf)
        if (i >= 0 && i < numControlParameters && switchedOff[size_t(i)])
            return true;
    // One enabled controller that is on is enough: with 3 off and 7 on the control stays enabled.
    // An empty map falls through to disabled.
    for (const auto& [controller, enabled] : controllers)
        if (enabled && controller < unsigned(numControlParameters) && !switchedOff[controller])
            return false;
    return true;
}

StepClass stepClassFor(int modifierFlags, bool coarsePreference)
{
    // Events during a drag carry the held button's flag, which would defeat the exact comparisons
    // below. Those are equalities, so Ctrl and Shift together count as neither.
    const int keys = modifierFlags & ~(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier
                                       | juce::ModifierKeys::middleButtonModifier);
    if (keys == juce::ModifierKeys::commandModifier)
        return StepClass::fine;
    if (keys == juce::ModifierKeys::shiftModifier)
        return coarsePreference ? StepClass::normal : StepClass::coarse;
    return coarsePreference ? StepClass::coarse : StepClass::normal;
}
