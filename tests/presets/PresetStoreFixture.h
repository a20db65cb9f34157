#pragma once
// A store over a temporary user file and factory file, with the processor
// stand-in; PresetStoreFixture adds a log of every signal. The preset GUI's
// fixtures build on PresetFilesFixture too.
// Message thread (the test's own thread).

#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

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

// The user and factory files at paths below a temporary folder (by default
// where a user's and a plug-in bundle's files lie), and a store over them
// shared by pointer as the editor shares it.
class PresetFilesFixture : public ::testing::Test
{
protected:
    explicit PresetFilesFixture(const char* userPath = "Music/Mervane/MrvUserPresets.json",
                                const char* factoryPath = "Plinthwave.vst3/Contents/Resources/KePresets.json")
        : userFile(folder.root.getChildFile(userPath)), factoryFile(folder.root.getChildFile(factoryPath))
    {
    }

    TempFolder folder;
    juce::File userFile;
    juce::File factoryFile;
    FakeHost host;
    KelUndoManager undo;
    std::shared_ptr<KelPresetController> store;
    std::unique_ptr<LoadRecorder> recorder; // with recordLoads: loads become undo steps

    // Writes the files given (null leaves a file as it is), then builds the
    // store, which records its current preset with the host; beforeInit sees
    // it before it loads.
    void buildStore(const char* user, const char* factory, bool recordLoads,
                    const std::function<void(KelPresetController&)>& beforeInit = {})
    {
        if (user != nullptr)
            writeFile(userFile, user);
        if (factory != nullptr)
            writeFile(factoryFile, factory);
        store = std::make_shared<KelPresetController>(&host, PresetPaths{userFile, factoryFile});
        store->currentPresetChanged.connect(&FakeHost::recordLastPreset, &host);
        if (beforeInit)
            beforeInit(*store);
        if (recordLoads)
            recorder = std::make_unique<LoadRecorder>(host, *store, undo);
        store->init();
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
    std::string userText() const { return readFile(userFile); }
};

class PresetStoreFixture : public PresetFilesFixture
{
protected:
    SignalLog log;

    // Every parameter at its default but the bass gain.
    static PresetValues values(float bassGain)
    {
        PresetValues v{};
        for (int i = 0; i < 24; ++i)
            v[size_t(i)] = snapParameterValue(i, parameterSpec(i).defaultValue);
        v[5] = bassGain;
        return v;
    }

    // The files as the test wrote them; the log starts after the first load.
    void start()
    {
        buildStore(nullptr, nullptr, true, [this](KelPresetController& built) { log.attach(built); });
        log.events.clear();
    }
};
} // namespace presettest
