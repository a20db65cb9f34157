#pragma once
// Small rules of the editor's input handling, apart from the window so they
// can be tested alone: which click opens the parameter menu, when the host's
// parameter query is answered, when the host scale changed, which control
// takes focus on a click, the file-drop test and the effective theme. Pure;
// the editor calls them on the message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The parameter context menu opens on a right click without Shift, Alt or
// Ctrl: on Linux Ctrl is the Command key, and Ctrl-click stays the Command-click.
bool isParameterMenuClick(const juce::ModifierKeys& modifiers);

// The host's "parameter under the mouse" query gets no parameter while Alt
// alone is held (mouse buttons aside).
bool suppressesParameterQuery(const juce::ModifierKeys& modifiers);

// A host scale to take: any value other than the stored one, a NaN on either
// side counting as different.
bool hostScaleFactorDiffers(float stored, float requested);

// Whether a click gives a control keyboard focus: never with double-click key
// entry, nor for the "hq" control while MIDI learn is on, so the learn target
// stays on the control focused before.
bool controlTakesFocusOnClick(int32_t doubleClickKeyEntry, bool midiLearnOn, unsigned parameterIndex);

// A drag is considered only when it carries exactly one file; the product
// display then decides. A drop is handed on unless it is empty.
bool isSingleFileDrag(const juce::StringArray& files);
bool shouldDeliverDrop(const juce::StringArray& files);

// The theme the window draws: the DarkMode preference, with 2 ("Auto")
// following the platform's dark mode as last seen.
bool effectiveDarkMode(int32_t darkModePreference, bool systemDarkMode);
