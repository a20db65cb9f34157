#pragma once
// Constant tables the GUI reads while it builds its window: the family names
// under which the embedded and installed fonts are registered for paragraph
// layout, and the place of every task button. Built before any editor exists,
// never changed; any thread may read them.

#include <ProductConstants.h>

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

using KelFontId = uint32_t;
using KeTaskButtonId = int32_t;

// Indexed by font id.
inline constexpr std::array<std::string_view, 14> kFontFamilyNames{
    "KelTextRegular",     "KelTextItalic",    "KelTextBold",        "KelSymbols",          "KelNumbers",
    "KelNumbersNarrow",   "KelPluginSymbols", "KelTextBoldNarrow",  "KelTextBoldNumbers",  "KelTextNarrowest",
    "KelTextTableNumbers", "KelSwissNumbers", "KelCustomEmbed",     "KelTextVariable"};

// The family of a font id; an id outside the table takes the family of id 0.
std::string_view fontFamilyName(KelFontId id);

// The task-button layout is the product definition's table (one source for
// both); this is the name the GUI code uses for it.
inline const std::map<int32_t, TaskButtonSpec>& kTaskButtonLayout = taskButtonLayout;

// Throws std::out_of_range "map::at:  key not found" for an id not in the table.
const TaskButtonSpec& taskButtonSpec(KeTaskButtonId id);

// The button's rectangle in editor coordinates at 100 % scale.
juce::Rectangle<float> taskButtonBounds(const TaskButtonSpec& spec);

// The entries of one toolbar (0 side column, 1 main toolbar, 2 lower toolbar) in id order.
std::vector<TaskButtonSpec> taskButtonsOfToolbar(int toolbar);
