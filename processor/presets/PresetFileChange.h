#pragma once
// One change of the user presets file, made on the file as it is when the
// change is made, never on an older picture of it: a preset is found by its
// identifier in any section, a new preset goes to the first section, and a
// change that needs a preset the file no longer holds (another window deleted
// it) is refused instead of bringing it back.
//
//   save       the new preset (name, note, url, values) under the identifier:
//              it replaces the first preset of the first section with the
//              same name, else it is appended to the first section. A
//              same-named preset the caller did not know of (another window
//              saved it since) is not replaced: nameTaken.
//   replace    the preset with the identifier, in any section, becomes the
//              given one; gone when there is none.
//   update     the preset's url and values; its name, note and every other
//              member stay as the file has them now; gone when there is none.
//   rename     the preset's name and note; the rest stays; gone when there is none.
//   remove     every preset with the identifier, in every section; unchanged
//              when there is none.
//   move       in each section, the first preset with the identifier goes to
//              the position (past the end: last); gone when no section has it.
//   favourite  the product's "favorite" becomes the identifier, which must
//              name a preset of the file or a factory preset; else gone.
//
// Each change is made either on the text, keeping every byte it does not
// touch (PresetFileLayout.h), or on the parsed document, which is then
// written whole; both give the same document. Stateless; any thread.

#include "PresetFileFormat.h"
#include "PresetFileLayout.h"

#include <functional>

struct PresetFileChange
{
    enum class Kind
    {
        save,
        replace,
        update,
        rename,
        remove,
        move,
        favourite,
    };

    Kind kind = Kind::save;
    juce::String identifier;
    juce::String name, note, url; // save and replace; url also update; name and note also rename
    PresetValues values{};        // save, replace, update
    unsigned position = 0;        // move
    bool factoryPreset = false;   // favourite: the identifier names a factory preset
};

enum class PresetFileChangeResult
{
    made,       // the file holds the change
    unchanged,  // there was nothing to change; nothing was written
    gone,       // the preset is no longer in the file; nothing was written
    nameTaken,  // save: a preset of that name came from elsewhere; nothing was written
    busy,       // another writer held the file too long; nothing was read or written
    unreadable, // the file does not read whole (or is too large); it stays as it is
    notWritten, // the changed file could not be written (or would be too large to read back)
};

// Whether the caller's list held a preset with this identifier, for the name
// rule of save.
using KnownPreset = std::function<bool(const juce::String& identifier)>;

// The change made on text, a file with that layout that reads whole into
// lists (the user file's lists, every preset of the file listed: the layout
// admits no channel filter); lists then hold what the changed text reads.
// Nothing when the lists do not match the layout (the change must then be made
// on the document).
std::optional<PresetFileChangeResult> changePresetText(std::string& text, const PresetFileLayout& layout,
                                                       PresetLists& lists, const PresetFileChange& change,
                                                       const KnownPreset& known);

// The change made on a parsed user file that reads whole (a missing or empty
// file is the null document). Throws the library's errors for members of the
// wrong type. remove writes even when nothing was removed (made), as the
// whole-document writer always did.
PresetFileChangeResult changePresetDocument(nlohmann::json& root, const PresetFileChange& change,
                                            const KnownPreset& known);
