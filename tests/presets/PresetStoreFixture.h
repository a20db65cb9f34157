#pragma once
// A store over a temporary user file and factory file, with the processor
// stand-in and a log of every signal.

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace presettest
{
inline const char* const factoryFixture = R"({"PW3X": {"favorite": "f-2", "sections": [
    {"section": "Fa", "presets": [
        {"name": "F1", "uuid": "f-1", "note": "first", "values": {"5": 3, "7": 5000}},
        {"name": "F2", "uuid": "f-2", "values": {"5": -6, "2": 5, "0": 0}}]},
    {"section": "Fb", "presets": [
        {"name": "F3", "uuid": "f-3", "values": {"8": 2}}]}]}})";

inline const char* const userFixture = R"({"PW3X": {"sections": [
    {"section": "User", "presets": [
        {"name": "U1", "uuid": "u-1", "note": "n1", "values": {"5": 1}},
        {"name": "U2", "uuid": "u-2", "values": {"5": 2}},
        {"name": "U3", "uuid": "u-3", "values": {"5": 3}}]},
    {"section": "More", "presets": [
        {"name": "U4", "uuid": "u-4", "note": "n4", "values": {"5": 4}}]}]}})";

class PresetStoreFixture : public ::testing::Test
{
protected:
    TempFolder folder;
    juce::File userFile = folder.root.getChildFile("Music/Mervane/MrvUserPresets.json");
    juce::File factoryFile = folder.root.getChildFile("Plinthwave.vst3/Contents/Resources/KePresets.json");
    FakeHost host;
    SignalLog log;
    KelUndoManager undo;
    std::unique_ptr<KelPresetController> store;
    std::unique_ptr<LoadRecorder> recorder;

    void start()
    {
        store = std::make_unique<KelPresetController>(&host, PresetPaths{userFile, factoryFile});
        store->currentPresetChanged.connect(&FakeHost::recordLastPreset, &host);
        log.attach(*store);
        recorder = std::make_unique<LoadRecorder>(host, *store, undo);
        store->init();
        log.events.clear();
    }

    void TearDown() override
    {
        recorder.reset();
        store.reset();
    }

    unsigned indexOf(const char* uuid) const { return store->findPresetIndex(uuid).get(); }
    std::string listed() const { return describe(store->sections, store->presets); }
    juce::String currentName() const { return store->presets.at(store->currentIndex).name; }
    size_t undoSteps() const { return undo.getHistory().size(); }
};
} // namespace presettest
