/*
 * Stateless predicates over the values passed in: nothing is cached, so a caller has to ask again
 * whenever a modifier, preference or scale changes.
 */
#include "EditorInputRules.h"

#include <cmath>

namespace
{
// The parameter that is never learned, so learning leaves its control alone.
constexpr unsigned neverLearnedParameter = 19;
} // namespace

bool isParameterMenuClick(const juce::ModifierKeys& modifiers)
{
    return modifiers.isRightButtonDown() && !modifiers.isShiftDown() && !modifiers.isAltDown()
           && !modifiers.isCommandDown() && !modifiers.isCtrlDown();
}

bool suppressesParameterQuery(const juce::ModifierKeys& modifiers)
{
    // Testing the flags for equality, not just for Alt, means Alt with Shift still lets the query
    // be answered.
    return modifiers.withoutMouseButtons().getRawFlags() == juce::ModifierKeys::altModifier;
}

bool hostScaleFactorDiffers(float stored, float requested)
{
    return std::isnan(stored) || std::isnan(requested) || stored != requested;
}

bool controlTakesFocusOnClick(int32_t doubleClickKeyEntry, bool midiLearnOn, unsigned parameterIndex)
{
    if (doubleClickKeyEntry == 1)
        return false;
    return !(midiLearnOn && parameterIndex == neverLearnedParameter);
}

bool isSingleFileDrag(const juce::StringArray& files) { return files.size() == 1; }

bool shouldDeliverDrop(const juce::StringArray& files) { return !files.isEmpty(); }

bool effectiveDarkMode(int32_t darkModePreference, bool systemDarkMode)
{
    // 2 returns the system flag, 0 gives light, and any other value, such as 1, gives dark.
    return darkModePreference == 2 ? systemDarkMode : darkModePreference != 0;
}
