#pragma once
// Fakes and helpers shared by the preset store tests: a processor stand-in,
// a recorder of the store's signals, a stand-in parameter manager that turns
// preset loads into undo steps, and temporary folders.

#include <KelPresetController.h>
#include <KelUndoManager.h>
#include <ParameterConversions.h>
#include <ParameterTable.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace presettest
{
// The processor as the store sees it: 24 parameters holding normalised values.
class FakeHost : public KelPresetHost, public KelSignals::Trackable
{
public:
    std::array<std::optional<float>, 24> parameters{};
    std::array<bool, 24> locks{};
    int inputs = 2, outputs = 2;
    juce::String lastPresetRecorded;
    int setCount = 0;

    FakeHost()
    {
        for (int i = 0; i < 24; ++i)
            parameters[size_t(i)] = 0.0f;
    }

    float plain(int i) const { return normalisedToPlain(i, parameters[size_t(i)].value_or(0.0f)); }
    void setPlain(int i, float plainValue) { parameters[size_t(i)] = convertToNormalised(i, plainValue); }

    std::optional<float> getParameterValue(int index) const override { return parameters.at(size_t(index)); }
    void setParameterValueNotifyingHost(int index, float normalised) override
    {
        ++setCount;
        if (parameters.at(size_t(index)))
            parameters[size_t(index)] = normalised;
    }
    int getMainBusNumInputChannels() const override { return inputs; }
    int getMainBusNumOutputChannels() const override { return outputs; }
    juce::String getLastPresetRecorded() const override { return lastPresetRecorded; }
    std::array<bool, 24> getParameterLockStates() const override { return locks; }

    // What the plug-in state does with currentPresetChanged.
    void recordLastPreset(const juce::String& id) { lastPresetRecorded = id; }
};

// Every signal of the store, as text in emission order.
class SignalLog : public KelSignals::Trackable
{
public:
    std::vector<std::string> events;

    void attach(KelPresetController& store)
    {
        store.defaultPresetChanged.connect(&SignalLog::onDefault, this);
        store.modifiedChanged.connect(&SignalLog::onModified, this);
        store.presetNameChanged.connect(&SignalLog::onName, this);
        store.currentPresetChanged.connect(&SignalLog::onCurrent, this);
        store.beforePresetLoad.connect(&SignalLog::onBefore, this);
        store.currentPresetIndexChanged.connect(&SignalLog::onIndex, this);
        store.sectionOpened.connect(&SignalLog::onSection, this);
        store.afterPresetLoad.connect(&SignalLog::onAfter, this);
        store.presetsReloaded.connect(&SignalLog::onReloaded, this);
    }

    void onDefault() { events.push_back("default"); }
    void onModified(bool m) { events.push_back(std::string("modified:") + (m ? "1" : "0")); }
    void onName(const juce::String& n, bool load) { events.push_back("name:"s + n.toStdString() + (load ? ",1" : ",0")); }
    void onCurrent(const juce::String& id) { events.push_back("current:"s + id.toStdString()); }
    void onBefore(juce::String id) { events.push_back("before:"s + id.toStdString()); }
    void onIndex(unsigned i) { events.push_back("index:"s + std::to_string(i)); }
    void onSection(unsigned i) { events.push_back("section:"s + std::to_string(i)); }
    void onAfter(juce::String id) { events.push_back("after:"s + id.toStdString()); }
    void onReloaded() { events.push_back("reloaded"); }
};

// The parameter manager's part in a preset load: one undo step holding the
// values and the selection before and after, restored through the store.
class LoadRecorder : public KelSignals::Trackable
{
public:
    LoadRecorder(FakeHost& h, KelPresetController& s, KelUndoManager& u) : host(h), store(s), undo(u)
    {
        store.beforePresetLoad.connect(&LoadRecorder::beginChange, this);
        store.afterPresetLoad.connect(&LoadRecorder::endChange, this);
    }

    void beginChange(juce::String id)
    {
        undo.startNewSet = true;
        before = capture(id);
    }
    void endChange(juce::String id) { undo.perform(new Change(host, store, before, capture(id)), false); }

private:
    struct Snapshot
    {
        std::array<std::optional<float>, 24> values;
        juce::String presetId;
        bool modified = false;
    };

    struct Change : KelUndoableAction
    {
        Change(FakeHost& h, KelPresetController& s, Snapshot b, Snapshot a)
            : host(h), store(s), before(std::move(b)), after(std::move(a))
        {
        }
        bool perform() override { return restore(after); }
        bool undo() override { return restore(before); }
        bool restore(const Snapshot& snapshot)
        {
            host.parameters = snapshot.values;
            store.setCurrentPresetState(snapshot.presetId, snapshot.modified);
            return true;
        }
        FakeHost& host;
        KelPresetController& store;
        Snapshot before, after;
    };

    Snapshot capture(const juce::String& id) const { return {host.parameters, id, store.modified}; }

    FakeHost& host;
    KelPresetController& store;
    KelUndoManager& undo;
    Snapshot before;
};

// A fresh folder under the system's temporary folder, removed afterwards.
struct TempFolder
{
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("mrv-presets-" + juce::Uuid().toDashedString());
    TempFolder() { root.createDirectory(); }
    ~TempFolder()
    {
        root.setReadOnly(false, true);
        root.deleteRecursively();
    }
};

inline void writeFile(const juce::File& file, const std::string& text)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    file.create();
    file.appendData(text.data(), text.size());
}

// Fails one step of every preset file write with a system error, as the
// system would: by default the writing of the content, as on a full disk.
// No folder's permissions stop root and no test fills a disk, so the tests
// fail a write through this seam; calls counts the writes that reached the
// step, so a test knows that its failure came from the write.
struct FailingWrites
{
    int error = ENOSPC;
    mrvfiles::WriteStep step = mrvfiles::WriteStep::writeContent;
    int calls = 0;

    mrvfiles::WriteFaults faults()
    {
        return [this](mrvfiles::WriteStep at) {
            if (at != step)
                return 0;
            ++calls;
            return error;
        };
    }
};

inline std::string readFile(const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData(data);
    return std::string(static_cast<const char*>(data.getData()), data.getSize());
}

// Names of the listed presets, grouped by section: "Title:[a,b] Other:[c]".
inline std::string describe(const std::vector<PresetSection>& sections, const std::vector<PresetRecord>& presets)
{
    std::string text;
    for (const PresetSection& section : sections)
    {
        if (!text.empty())
            text += ' ';
        text += section.title.toStdString();
        text += ":[";
        for (int i = section.firstPreset; i < section.endPreset; ++i)
        {
            if (i > section.firstPreset)
                text += ',';
            text += presets[size_t(i)].name.toStdString();
        }
        text += ']';
    }
    return text;
}
} // namespace presettest
