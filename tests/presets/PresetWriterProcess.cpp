// One writer of a user presets file shared with others, for the tests of
// several writers at once: a preset store of its own over the given files
// saves presets named "<tag>-<round>", renames every third round the one
// saved the round before, and deletes every fourth round the one saved two
// rounds before. It prints what the file must hold once every writer is
// done: "keep <identifier> <name>" for each preset it saved and did not
// delete, "gone <identifier>" for each it deleted; and "failed <what>" for an
// operation that did not succeed, with why when the file could not be
// written, and exit status 1.
//
// Usage: mrv_preset_writer <user file> <factory file> <tag> <rounds>

#include <KelPresetController.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

namespace
{
class Host final : public KelPresetHost
{
public:
    std::optional<float> getParameterValue(int) const override { return 0.0f; }
    void setParameterValueNotifyingHost(int, float) override {}
    int getMainBusNumInputChannels() const override { return 2; }
    int getMainBusNumOutputChannels() const override { return 2; }
    juce::String getLastPresetRecorded() const override { return {}; }
    std::array<bool, 24> getParameterLockStates() const override { return {}; }
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s <user file> <factory file> <tag> <rounds>\n", argv[0]);
        return 2;
    }
    Host host;
    KelPresetController store(&host, PresetPaths{juce::File(argv[1]), juce::File(argv[2])});
    store.lockWait = std::chrono::seconds(20); // a busy machine, many writers
    store.init();

    const juce::String tag(argv[3]);
    const int rounds = std::atoi(argv[4]);
    std::map<int, juce::String> saved; // round -> identifier, while kept
    std::map<juce::String, juce::String> names;
    bool ok = true;
    const auto fail = [&](const juce::String& what) {
        const std::string why =
            store.lastWriteFailure ? " (" + mrvfiles::writeFailureText(*store.lastWriteFailure) + ")" : "";
        std::printf("failed %s%s\n", what.toRawUTF8(), why.c_str());
        ok = false;
    };

    PresetValues values{};
    for (int round = 0; round < rounds; ++round)
    {
        const juce::String name = tag + "-" + juce::String(round);
        values[5] = float(round % 12);
        const juce::String id = store.saveNewPreset(name, "", "url", values);
        if (id.isEmpty())
            fail("save " + name);
        else
            names[saved[round] = id] = name;

        if (round % 3 == 2 && saved.count(round - 1) != 0)
        {
            const juce::String& renamed = saved[round - 1];
            if (!store.editPreset(renamed, names[renamed] + "-renamed", "renamed"))
                fail("rename " + names[renamed]);
            else
                names[renamed] += "-renamed";
        }
        if (round % 4 == 3 && saved.count(round - 2) != 0)
        {
            const juce::String deleted = saved[round - 2];
            const MRVChecked<unsigned> index = store.findPresetIndex(deleted);
            if (!index.valid || !store.deletePreset(index.value))
                fail("delete " + names[deleted]);
            else
            {
                std::printf("gone %s\n", deleted.toRawUTF8());
                saved.erase(round - 2);
            }
        }
    }
    for (const auto& [round, id] : saved)
        std::printf("keep %s %s\n", id.toRawUTF8(), names[id].toRawUTF8());
    return ok ? 0 : 1;
}
