/*
 * Lookups over the constant font and button tables: an unknown font id falls back to the first
 * name, an unknown button id throws.
 */
#include "GuiStaticTables.h"

#include <stdexcept>

std::string_view fontFamilyName(KelFontId id)
{
    return id < kFontFamilyNames.size() ? kFontFamilyNames[id] : kFontFamilyNames[0];
}

const TaskButtonSpec& taskButtonSpec(KeTaskButtonId id)
{
    const auto found = kTaskButtonLayout.find(id);
    if (found == kTaskButtonLayout.end())
        throw std::out_of_range("map::at:  key not found");
    return found->second;
}

juce::Rectangle<float> taskButtonBounds(const TaskButtonSpec& spec)
{
    return {spec.bounds.x, spec.bounds.y, spec.bounds.width, spec.bounds.height};
}

std::vector<TaskButtonSpec> taskButtonsOfToolbar(int toolbar)
{
    std::vector<TaskButtonSpec> buttons;
    // A toolbar without entries gives an empty vector, not an error.
    for (const auto& [id, spec] : kTaskButtonLayout)
        if (spec.toolbar == toolbar)
            buttons.push_back(spec);
    return buttons;
}
