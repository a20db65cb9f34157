#pragma once
// What the preset dialogs and the browser tell when the store did not make a
// change of the user presets file: the file could not be read or written
// (and why, with the path it concerns), or it is shared with other windows of
// the plug-in, which may hold it a moment or have changed it since the list
// was read. English, as every text of the dialogs.
//
// Stateless; message thread.

#include <PresetFileChange.h>
#include <WriteFailure.h>

#include <optional>
#include <string>

inline constexpr const char* presetNotSavedText = "The preset could not be saved.";
inline constexpr const char* presetNotDeletedText = "The preset could not be deleted.";
inline constexpr const char* defaultNotChangedText = "The default preset could not be changed.";
inline constexpr const char* presetsBusyText = "Another window is saving presets. Nothing was changed: try again.";
inline constexpr const char* presetGoneText =
    "This preset was changed in another window and is no longer in the presets file. The list now shows the file.";
inline constexpr const char* presetNameTakenText =
    "Another window has just saved a preset with this name. The list now shows it: save again to replace it.";

// Why a change was not written, as a sentence of its own: "No space left on
// the disk: /home/u/Music/Mervane/MrvUserPresets.json".
inline std::string writeFailureSentence(const mrvfiles::WriteFailure& failure)
{
    std::string text = mrvfiles::writeFailureText(failure);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// The text for a refused change. When the file could not be read or written,
// failureText, and why on the line below when it is known.
inline std::string presetChangeRefusalText(PresetFileChangeResult result, const char* failureText,
                                           const std::optional<mrvfiles::WriteFailure>& why)
{
    switch (result)
    {
    case PresetFileChangeResult::busy: return presetsBusyText;
    case PresetFileChangeResult::gone: return presetGoneText;
    case PresetFileChangeResult::nameTaken: return presetNameTakenText;
    default: return why ? std::string(failureText) + "\n" + writeFailureSentence(*why) : failureText;
    }
}

// The browser's one-line forms, for changes made without a dialog (a drag, "Make Default").
inline constexpr const char* browserBusyText = "Another window is saving presets: try again.";
inline constexpr const char* browserGoneText = "That preset was changed in another window.";
inline constexpr const char* browserFailedText = "The presets file could not be changed.";
