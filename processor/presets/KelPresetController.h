#pragma once
// The processor's preset store: reads the user and factory preset files,
// chooses the default and the current preset, applies presets to the
// parameters as one undoable change, tracks whether the parameters differ from
// the current preset, and edits the user file.
//
// Threads: message thread only. The changes of the user file it hands to its
// own thread share nothing with it but the file's memory.

#include "KelPresetHost.h"
#include "PresetChangeQueue.h"
#include "PresetFileFormat.h"
#include "PresetFileMemory.h"
#include "PresetPaths.h"
#include "PresetRecords.h"
#include "UserPresetFile.h"

#include <KelSignals.h>
#include <MRVChecked.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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

    // Reads the preset files again for their status alone, so a report made
    // now tells the files as they are (one damaged since the last reading is
    // named at once): the lists, the selection and the factory presets kept
    // from a whole reading stay as they are until the next loadPresets.
    // Cheap while a file is unchanged (its memory tells it by identity or hash).
    void refreshFileStatus();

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
    // Each changes the user presets file as one of its several writers
    // (PresetFileChange.h, UserPresetFile.h): on the file as it is then, a
    // preset found by its identifier in any section, a new preset in the
    // first section. Without done, the change is made at once (waiting for
    // another writer, at most lockWait) and the result is true when the file
    // holds it or there was nothing to do (saveNewPreset: the new identifier,
    // else the empty text). With done, it is made on the store's own thread
    // and done hears the result on the message thread, after the reload; the
    // call returns true (saveNewPreset: the identifier it writes). A request
    // with nothing to do writes nothing (done hears unchanged at once). A
    // refused change leaves the file as it was: the lists and selection stay
    // when the file could not be read or written or another writer held it;
    // when the preset is gone or a same-named preset came from elsewhere,
    // they reload to show the file as it is. Once done has run, the store's
    // thread gives the memory the change and its reloads freed back to the
    // system when the user file has 4 MB or more.
    using ChangeDone = std::function<void(PresetFileChangeResult)>;

    juce::String saveNewPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                               const PresetValues& values, ChangeDone done = {});
    bool replacePreset(const juce::String& identifier, const juce::String& name, const juce::String& note,
                       const juce::String& url, const PresetValues& values, ChangeDone done = {});
    bool updatePreset(const juce::String& identifier, const juce::String& url, const PresetValues& values,
                      ChangeDone done = {});
    bool writeUserPreset(const juce::String& name, const juce::String& note, const juce::String& url,
                         const juce::String& identifier, const PresetValues& values, ChangeDone done = {});
    bool editPreset(const juce::String& identifier, const juce::String& name, const juce::String& note,
                    ChangeDone done = {});
    bool deletePreset(unsigned index, ChangeDone done = {});
    bool movePreset(unsigned index, unsigned position, ChangeDone done = {});
    bool setFavoritePreset(unsigned index, ChangeDone done = {});

    // Changes posted with done that have not told it yet.
    bool changesPending() const { return mPendingChanges > 0; }

    // ---- State read by the processor, the editor and the preset browser ----
    KelPresetHost* processor;
    unsigned defaultIndex = 0;
    unsigned currentIndex = 0;
    bool hasCurrent = true; // currentIndex names a preset made current since the last reload
    bool modified = false;  // the parameters differ from the current preset
    unsigned reloads = 0;   // readings of the files so far (the editor's frame report tells it)
    std::vector<PresetSection> sections;
    std::vector<PresetRecord> presets;
    std::vector<PresetFile> presetFiles; // with the status of their last reading
    // The largest preset file read, and the largest user file written, so the
    // user file never grows beyond what the store reads back; tests lower it.
    size_t maxFileBytes = kMaxPresetFileBytes;
    // The tests' seam of every preset file write (ReplaceFile.h).
    mrvfiles::WriteFaults writeFaults;
    // Why the latest change of the user file was refused for want of reading
    // or writing it (notWritten, unreadable), until a later change is
    // written: what the dialogs and the diagnostics report tell.
    std::optional<mrvfiles::WriteFailure> lastWriteFailure;
    // How long a change of the user file waits for another writer.
    std::chrono::milliseconds lockWait{3000};

private:
    juce::File userFile() const;
    unsigned chooseDefaultIndex(const std::vector<juce::String>& favourites) const;
    void applyValues(const PresetRecord& preset);

    // The memory of the user file, shared with the changes in flight.
    const std::shared_ptr<PresetFileMemory>& userMemory();
    UserPresetFileAccess userFileAccess();
    // Makes change (nothing to do without one) as the editing operations say.
    bool change(std::optional<PresetFileChange> change, ChangeDone done);
    // After a change: the reload and what the operation does then.
    void finishChange(const PresetFileChange& change, const UserPresetFileChange& made);

    PresetPaths paths;
    std::vector<std::shared_ptr<PresetFileMemory>> mFileMemories; // one per entry of presetFiles
    // The user file's reading the lists come from: what the user saw, for the
    // name rule of a save.
    std::shared_ptr<const PresetFileReading> mUserBasis;
    unsigned mPendingChanges = 0;
    // Expires with the store, so a change told after it went does nothing.
    std::shared_ptr<char> mAlive = std::make_shared<char>();
    PresetChangeQueue mChanges; // last: waits for the changes in flight first
};
