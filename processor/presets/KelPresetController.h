#pragma once
// The processor's preset store: reads the user and factory preset files,
// chooses the default and the current preset, applies presets to the
// parameters as one undoable change, tracks whether the parameters differ from
// the current preset, and edits the user file. Message thread only; no locks.

#include "KelPresetHost.h"
#include "PresetFileFormat.h"
#include "PresetFileMemory.h"
#include "PresetPaths.h"
#include "PresetRecords.h"

#include <KelSignals.h>
#include <MRVChecked.h>

#include <string>
#include <vector>

class KelPresetController : public KelSignals::Trackable
{
public:
    // host must outlive the store; paths name the two files it registers in init.
    KelPresetController(KelPresetHost* host, PresetPaths paths);
    ~KelPresetController() override = default;

    KelPresetController(const KelPresetController&) = delete;
    KelPresetController& operator=(const KelPresetController&) = delete;

    KelSignals::Signal<void()> defaultPresetChanged;
    KelSignals::Signal<void(bool)> modifiedChanged;
    KelSignals::Signal<void(const juce::String&, bool)> presetNameChanged; // true after a load
    KelSignals::Signal<void(const juce::String&)> currentPresetChanged;
    KelSignals::Signal<void(juce::String)> beforePresetLoad; // identifier of the preset current before
    KelSignals::Signal<void(unsigned)> currentPresetIndexChanged;
    KelSignals::Signal<void(unsigned)> sectionOpened;
    KelSignals::Signal<void(juce::String)> afterPresetLoad; // identifier of the new current preset
    KelSignals::Signal<void()> presetsReloaded;

    // ---- Loading, queries and selection ----

    // Registers the user and the factory file, in this order, and loads them.
    void init();

    // Rebuilds the lists from the files, chooses the default preset and makes
    // the recorded (or else the default) preset current without applying it.
    void loadPresets();

    // Makes a preset current; applies its stored values to the unlocked
    // parameters when applyValues; brackets the switch for undo when
    // recordUndo and a preset was current. False for an index outside the
    // list, or for the current preset while it is not modified.
    bool loadPreset(unsigned index, bool recordUndo, bool applyValues);

    // loadPreset(its index, true, true); throws std::runtime_error
    // "MRVChecked: value not valid" when no preset has the identifier.
    bool loadPresetById(const std::string& identifier);

    // Selects a preset without applying values and restores the modified flag
    // (undo and redo of a preset load). Nothing for an unknown identifier.
    void setCurrentPresetState(const juce::String& identifier, bool modifiedFlag);

    MRVChecked<unsigned> findPresetIndex(const juce::String& identifier) const;
    MRVChecked<juce::String> getPresetName(const juce::String& identifier) const; // "None" when unknown or empty
    MRVChecked<juce::String> getPresetNote(const juce::String& identifier) const; // throws when unknown
    juce::String getLastPresetName() const;
    juce::String getLastPresetId() const;

    // The user presets file when its last reading failed (too large, not
    // readable, not JSON, a member of the wrong type), else null. The file is
    // then left exactly as it is: every editing operation refuses to rewrite
    // it until it reads whole again.
    const PresetFile* unreadableUserFile() const;

    // Whether a normalised value differs from the current preset's stored
    // value at display precision. Never for "Master On/Off".
    bool isParameterModified(unsigned index, float value) const;

    // Recomputes the modified flag; emits modifiedChanged when it changes.
    void updateModified(MRVChecked<int> changedIndex, MRVChecked<float> changedValue);

    // ---- Editing the user file ----
    // Each returns false (saveNewPreset: the empty text) when the user file
    // is too large, does not parse, holds a member of the wrong type anywhere
    // the reader looks, would grow beyond maxFileBytes, or cannot be written;
    // the file, the lists, the selection and defaultIndex then stay as they
    // were. Requests with nothing to do succeed without writing.

    juce::String saveNewPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                               const PresetValues& values);
    bool replacePreset(const juce::String& identifier, const juce::String& name, const juce::String& note,
                       const juce::String& url, const PresetValues& values);
    bool updatePreset(const juce::String& identifier, const juce::String& url, const PresetValues& values);
    bool writeUserPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                         const juce::String& identifier, const PresetValues& values);
    bool editPreset(const juce::String& identifier, const juce::String& name, const juce::String& note);
    bool deletePreset(unsigned index);
    bool movePreset(unsigned index, unsigned position);
    bool setFavoritePreset(unsigned index);

    // ---- State read by the processor, the editor and the preset browser ----
    KelPresetHost* processor;
    unsigned defaultIndex = 0;
    unsigned currentIndex = 0;
    bool hasCurrent = true; // currentIndex names a preset made current since the last reload
    bool modified = false;  // the parameters differ from the current preset
    std::vector<PresetSection> sections;
    std::vector<PresetRecord> presets;
    std::vector<PresetFile> presetFiles; // with the status of their last reading
    // The largest preset file read, and the largest user file written, so the
    // user file never grows beyond what the store reads back; tests lower it.
    size_t maxFileBytes = kMaxPresetFileBytes;
    // Writes every preset file the store writes (writeTextToFile when empty);
    // tests give one that fails.
    PresetTextWriter writeText;

private:
    juce::File userFile() const;
    unsigned chooseDefaultIndex(const std::vector<juce::String>& favourites) const;
    void applyValues(const PresetRecord& preset);

    // Puts one preset into the user file (matched by matchUuid, else by name),
    // reloads, makes the written preset current as one undo step.
    bool writePresetToUserFile(const juce::String& name, const juce::String& note, const juce::String& url,
                               const juce::String& identifier, const PresetValues& values,
                               const juce::String& matchUuid);

    // Rewrites the user file with edit applied to its parsed root, then reloads.
    // A missing file is left alone unless createMissing.
    template <typename Edit>
    bool editUserFile(bool createMissing, Edit&& edit);

    PresetPaths paths;
    std::vector<PresetFileMemory> mFileMemories; // one per entry of presetFiles
};
