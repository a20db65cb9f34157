#pragma once
// The facts of the diagnostics report, as a table of texts keyed by short
// names: the build, the host's set-up as the window last received it, the
// scale, the preset counts, a write-and-read test of the preference store
// (with the reason when it failed) and, when there are any, the files that
// could not be read, a factory presets file that is missing and the files
// that could not be written, and what became of them ("fileProblems", one
// line each, and "fileProblemsShort"), and the errors dropped at callback
// boundaries ("droppedErrors", the count, and "lastDroppedError");
// in the full form also the host application, the current setting's URL, the
// machine, the system, the processor, the cores and the user preferences.
// The window gathers the sources (makeDiagnosticSources) and the collection
// turns them into texts, so tests feed fixed sources.
//
// Threads: message thread only. The collection writes the "Diagnostic"
// preference of the domain it is given every time it runs.

#include "DiagnosticFacts.h"
#include "KelUserPrefs.h"
#include "SystemFacts.h"

#include <EditorProcessorAccess.h>
#include <PreferenceStore.h>

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

struct DiagnosticSources
{
    int wrapperType = 0;                       // juce::AudioProcessor::WrapperType
    std::optional<AudioParamsForUI> hostSetUp; // none before the first preparation
    float scaleFactor = 1.0f;
    const std::vector<PresetRecord>* presets = nullptr;    // none counts as no presets
    std::string preferencesDomain;                         // where the store test writes
    std::vector<PresetFile> presetFiles;                   // with the status of their last reading
    std::vector<PreferenceStore::Damage> preferenceDamage; // preference files found damaged
    // Preference files the store could not write, and why.
    std::vector<PreferenceStore::Unwritten> preferencesUnwritten;
    // Why the latest change of a readable user presets file was not written.
    std::optional<mrvfiles::WriteFailure> presetWriteFailure;
    uint64_t droppedErrors = 0;                            // errors callback boundaries caught
    std::string lastDroppedError;                          // the newest one's place and message
    // The full form only:
    juce::String hostDescription; // the recognised host, "Unknown" when none
    juce::File hostPath;          // the host application's file
    juce::String presetUrl;       // the current setting
    SystemFacts system;
    const KelUserPrefs* preferences = nullptr; // none gives an empty block
};

// The sources of the window on processor: setUp is the host set-up the
// window holds (null before the first preparation), scaleFactor the host's
// scale, preferences the window's own. The preset store first looks at its
// files again (KelPresetController::refreshFileStatus), so the report tells
// them as they are now. The full-form sources (host, URL, system) are read
// only when forPopup is false.
DiagnosticSources makeDiagnosticSources(const EditorProcessorAccess& processor, const AudioParamsForUI* setUp,
                                        float scaleFactor, const KelUserPrefs& preferences, bool forPopup);

// The short form (architecture to prefsTest: seven keys, eleven with a set-up)
// or the full form (all keys).
DiagnosticFacts collectDiagnosticInfo(const DiagnosticSources& sources, bool forPopup);

// The name of the plug-in format of a juce::AudioProcessor::WrapperType; empty for an unknown one.
juce::String pluginFormatName(int wrapperType);

// A channel layout index as the report names it ("Stereo", "Mono", "5.1").
juce::String channelLayoutShortName(int layoutIndex);

// The host's name for the report: the first package above hostPath, as its
// name and short version ("Host (1.2)"), else hostDescription. The walk ends
// at the file-system root, a missing path or the first package.
juce::String hostApplicationName(const juce::String& hostDescription, const juce::File& hostPath);
