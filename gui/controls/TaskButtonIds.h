#pragma once
// Names for the task-button ids of the layout table, for the code that builds
// and dispatches the buttons. Any thread (constants).

#include <GuiStaticTables.h>

namespace TaskButton
{
constexpr KeTaskButtonId advancedControls = 0, pluginOptions = 2, currentSettings = 3;
constexpr KeTaskButtonId undo = 4, redo = 5, previousPreset = 6, presets = 7, nextPreset = 8;
constexpr KeTaskButtonId compareA = 9, compareCopy = 10, compareB = 11;
constexpr KeTaskButtonId preferences = 12, diagnostics = 13, manual = 14, language = 15, settingsUrl = 16;
constexpr KeTaskButtonId zoomIn = 17, zoomOut = 18, midiLearn = 19;
} // namespace TaskButton
