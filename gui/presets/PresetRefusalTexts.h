#pragma once
// What the preset dialogs and the browser tell when the store did not make a
// change of the user presets file: the file could not be read or written, or
// it is shared with other windows of the plug-in, which may hold it a moment
// or have changed it since the list was read.
//
// Stateless; message thread.

#include <PresetFileChange.h>

inline constexpr const char* presetNotSavedText = "The preset could not be saved.";
inline constexpr const char* presetNotDeletedText = "The preset could not be deleted.";
inline constexpr const char* defaultNotChangedText = "The default preset could not be changed.";
inline constexpr const char* presetsBusyText = "Another window is saving presets. Nothing was changed: try again.";
inline constexpr const char* presetGoneText =
    "This preset was changed in another window and is no longer in the presets file. The list now shows the file.";
inline constexpr const char* presetNameTakenText =
    "Another window has just saved a preset with this name. The list now shows it: save again to replace it.";

// The text for a refused change; failureText when the file could not be read or written.
inline const char* presetChangeRefusalText(PresetFileChangeResult result, const char* failureText)
{
    switch (result)
    {
    case PresetFileChangeResult::busy: return presetsBusyText;
    case PresetFileChangeResult::gone: return presetGoneText;
    case PresetFileChangeResult::nameTaken: return presetNameTakenText;
    default: return failureText;
    }
}

// The browser's one-line forms, for changes made without a dialog (a drag, "Make Default").
inline constexpr const char* browserBusyText = "Another window is saving presets: try again.";
inline constexpr const char* browserGoneText = "That preset was changed in another window.";
inline constexpr const char* browserFailedText = "The presets file could not be changed.";
