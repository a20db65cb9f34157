#pragma once
// "Reset to … Preset": the last recorded preset loaded again as one undoable
// step. Message thread only; the preset store belongs to the processor.

class KelPresetController;

// Loads the preset the store last recorded. An identifier that names no preset
// of the store (a preset deleted since, a damaged state) does nothing.
void resetToLastPreset(KelPresetController& presets);
