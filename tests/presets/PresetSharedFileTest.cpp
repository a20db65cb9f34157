// The user presets file has several writers: other windows of the plug-in in
// this process and in others. Each change acts on the file as it is when it
// is made: a window whose list is out of date never undoes another's change,
// never brings back what another deleted, and never replaces a preset it did
// not list; changes made at once by many writers all land; a writer that
// holds the file too long makes a change wait and then refuse, writing nothing.
#include "PresetStoreFixture.h"

#include <ExclusiveFileLock.h>
#include <MessageLoop.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <set>

using namespace presettest;
using nlohmann::json;
using Result = PresetFileChangeResult;

namespace
{
PresetValues someValues(float bassGain)
{
    PresetValues v{};
    for (int i = 0; i < 24; ++i)
        v[size_t(i)] = snapParameterValue(i, parameterSpec(i).defaultValue);
    v[5] = bassGain;
    return v;
}

// One window's store and what the processor gives it.
struct Window
{
    FakeHost host;
    std::shared_ptr<KelPresetController> store;

    Window(const juce::File& user, const juce::File& factory)
        : store(std::make_shared<KelPresetController>(&host, PresetPaths{user, factory}))
    {
        store->currentPresetChanged.connect(&FakeHost::recordLastPreset, &host);
        store->init();
    }

    std::string listed() const { return describe(store->sections, store->presets); }
    unsigned indexOf(const char* uuid) const { return store->findPresetIndex(uuid).get(); }
};

class SharedUserFile : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    TempFolder folder;
    juce::File userFile = folder.root.getChildFile("Music/Mervane/MrvUserPresets.json");
    juce::File factoryFile = folder.root.getChildFile("Plinthwave.vst3/Contents/Resources/KePresets.json");

    void SetUp() override
    {
        writeFile(userFile, userFixture);
        writeFile(factoryFile, factoryFixture);
    }

    json userPreset(const char* uuid) const
    {
        const json root = json::parse(readFile(userFile));
        for (const json& section : root["PW3X"]["sections"])
            for (const json& preset : section["presets"])
                if (preset["uuid"] == uuid)
                    return preset;
        return nullptr;
    }
};
} // namespace

TEST_F(SharedUserFile, AnUpdateKeepsTheNameAndNoteAnotherWindowGave)
{
    Window a(userFile, factoryFile), b(userFile, factoryFile);
    ASSERT_TRUE(b.store->editPreset("u-2", "Theirs", "their note"));
    ASSERT_EQ(a.listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]") << "a's list is out of date";

    ASSERT_TRUE(a.store->updatePreset("u-2", "https://mine", someValues(-5.0f)));
    const json preset = userPreset("u-2");
    EXPECT_EQ(preset["name"], "Theirs");
    EXPECT_EQ(preset["note"], "their note");
    EXPECT_EQ(preset["url"], "https://mine");
    EXPECT_EQ(preset["values"]["5"], -5.0);
    EXPECT_EQ(a.listed(), "User:[U1,Theirs,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
}

// After another window deleted a preset, whatever an out-of-date window does
// with it is refused, writes nothing and reloads its list.
TEST_F(SharedUserFile, WhatAnotherWindowDeletedNeverReturns)
{
    struct Case
    {
        const char* what;
        std::function<bool(Window&)> run;
    };
    const Case cases[] = {
        {"update", [](Window& w) { return w.store->updatePreset("u-2", "u", someValues(1.0f)); }},
        {"rename", [](Window& w) { return w.store->editPreset("u-2", "Back", "again"); }},
        {"replace", [](Window& w) { return w.store->replacePreset("u-2", "U2", "n", "u", someValues(1.0f)); }},
        {"move", [](Window& w) { return w.store->movePreset(w.indexOf("u-2"), 0); }},
        {"favourite", [](Window& w) { return w.store->setFavoritePreset(w.indexOf("u-2")); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeFile(userFile, userFixture);
        Window a(userFile, factoryFile), b(userFile, factoryFile);
        ASSERT_TRUE(b.store->deletePreset(b.indexOf("u-2")));
        const std::string after = readFile(userFile);

        EXPECT_FALSE(c.run(a));
        EXPECT_EQ(readFile(userFile), after);
        EXPECT_EQ(a.listed(), "User:[U1,U3] More:[U4] Fa:[F1,F2] Fb:[F3]") << "the list shows the file";
    }

    // Deleting it again has nothing left to do.
    Window a(userFile, factoryFile), b(userFile, factoryFile);
    ASSERT_TRUE(b.store->deletePreset(b.indexOf("u-1")));
    const std::string after = readFile(userFile);
    EXPECT_TRUE(a.store->deletePreset(a.indexOf("u-1")));
    EXPECT_EQ(readFile(userFile), after);
}

// A save replaces a same-named preset only when its window listed it: one
// another window saved since is kept, the list shows it, and a second save
// (which the dialog makes a replace) replaces it knowingly.
TEST_F(SharedUserFile, ASaveNeverReplacesAPresetItsWindowDidNotList)
{
    Window a(userFile, factoryFile), b(userFile, factoryFile);
    const juce::String theirs = b.store->saveNewPreset("Mine", "theirs", "u", someValues(1.0f));
    ASSERT_TRUE(theirs.isNotEmpty());

    EXPECT_EQ(a.store->saveNewPreset("Mine", "mine", "u", someValues(2.0f)), juce::String());
    EXPECT_EQ(userPreset(theirs.toRawUTF8())["note"], "theirs");
    EXPECT_EQ(a.listed(), "User:[U1,U2,U3,Mine] More:[U4] Fa:[F1,F2] Fb:[F3]");

    const juce::String mine = a.store->saveNewPreset("Mine", "mine", "u", someValues(2.0f));
    ASSERT_TRUE(mine.isNotEmpty());
    EXPECT_TRUE(userPreset(theirs.toRawUTF8()).is_null());
    EXPECT_EQ(userPreset(mine.toRawUTF8())["note"], "mine");
}

// A writer that holds the file (another process in the middle of its write)
// makes a change wait at most its bound; then the change is refused, nothing
// is written and the lists stay; once the file is free the change is made.
TEST_F(SharedUserFile, AChangeWaitsForAnotherWriterThenIsRefusedWritingNothing)
{
    Window a(userFile, factoryFile);
    a.store->lockWait = std::chrono::milliseconds(50);
    const std::string before = readFile(userFile);
    {
        const mrvfiles::ExclusiveFileLock elsewhere(userFile.getFullPathName().toStdString(),
                                                    std::chrono::milliseconds(0));
        ASSERT_TRUE(elsewhere.holds());
        EXPECT_EQ(a.store->saveNewPreset("New", "", "u", someValues(1.0f)), juce::String());
        Result told = Result::made;
        a.store->updatePreset("u-1", "u", someValues(1.0f), [&](Result r) { told = r; });
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !a.store->changesPending(); }));
        EXPECT_EQ(told, Result::busy);
        EXPECT_EQ(readFile(userFile), before);
        EXPECT_EQ(a.listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    }
    EXPECT_TRUE(a.store->saveNewPreset("New", "", "u", someValues(1.0f)).isNotEmpty());
}

// Writers in other processes and two windows of this one save, rename and
// delete into one file at once, each change on its own thread, while one more
// writer is killed in the middle of its work: every preset saved and not
// deleted is there under its last name, no deleted one is.
TEST_F(SharedUserFile, ManyWritersAtOnceLoseNothing)
{
    // A library large enough that a write takes a while.
    json root = json::parse(userFixture);
    for (int i = 0; i < 300; ++i)
        root["PW3X"]["sections"][1]["presets"].push_back(
            makePresetObject("Old " + juce::String(i), "", "url", "old-" + juce::String(i), someValues(1.0f)));
    writeFile(userFile, serialisePresetRoot(root));

    constexpr int processes = 4, rounds = 12;
    const auto startWriter = [&](const juce::String& tag, int writerRounds) {
        auto child = std::make_unique<juce::ChildProcess>();
        EXPECT_TRUE(child->start(juce::StringArray{MRV_PRESET_WRITER, userFile.getFullPathName(),
                                                   factoryFile.getFullPathName(), tag, juce::String(writerRounds)},
                                 juce::ChildProcess::wantStdOut));
        return child;
    };
    std::vector<std::unique_ptr<juce::ChildProcess>> children;
    for (int p = 0; p < processes; ++p)
        children.push_back(startWriter("p" + juce::String(p), rounds));
    // And one killed in the middle of its work, the lock perhaps held: the
    // others go on, and the file stays whole.
    const auto killed = startWriter("k", 1000);

    // Two windows here run the writers' script through their own threads:
    // each change starts when the one before told its result.
    std::map<juce::String, juce::String> keep; // identifier -> name
    std::set<juce::String> gone;
    struct Script
    {
        std::unique_ptr<Window> window;
        juce::String tag;
        std::map<int, juce::String> saved;
        std::map<juce::String, juce::String> names;
        std::vector<std::function<void(KelPresetController::ChangeDone)>> changes;
        size_t told = 0; // changes that told their result
        bool failed = false;
        bool done() const { return told == changes.size(); }
    };
    std::function<void(Script&)> run = [&](Script& s) {
        if (!s.done())
            s.changes[s.told]([&](Result r) {
                s.failed |= r != Result::made;
                ++s.told;
                run(s);
            });
    };
    Script scripts[2];
    for (int w = 0; w < 2; ++w)
    {
        Script& s = scripts[w];
        s.window = std::make_unique<Window>(userFile, factoryFile);
        s.window->store->lockWait = std::chrono::seconds(20);
        s.tag = "w" + juce::String(w);
        KelPresetController& store = *s.window->store;
        for (int r = 0; r < rounds; ++r)
        {
            s.changes.push_back([&, r](KelPresetController::ChangeDone done) {
                const juce::String name = s.tag + "-" + juce::String(r);
                s.names[s.saved[r] = store.saveNewPreset(name, "", "url", someValues(float(r % 12)), done)] = name;
            });
            if (r % 3 == 2)
                s.changes.push_back([&, r](KelPresetController::ChangeDone done) {
                    const juce::String id = s.saved[r - 1];
                    store.editPreset(id, s.names[id] += "-renamed", "renamed", done);
                });
            if (r % 4 == 3)
                s.changes.push_back([&, r](KelPresetController::ChangeDone done) {
                    const juce::String id = s.saved[r - 2];
                    s.saved.erase(r - 2);
                    gone.insert(id);
                    store.deletePreset(store.findPresetIndex(id).get(), done);
                });
        }
        run(s);
    }
    // Killed once it has saved, in the middle of its thousand rounds.
    ASSERT_TRUE(mrvtest::dispatchUntil(
        [&] { return presettest::readFile(userFile).find("\"k-") != std::string::npos; }, std::chrono::seconds(60)));
    EXPECT_TRUE(killed->kill());
    ASSERT_TRUE(
        mrvtest::dispatchUntil([&] { return scripts[0].done() && scripts[1].done(); }, std::chrono::seconds(120)));
    for (Script& s : scripts)
    {
        EXPECT_FALSE(s.failed) << s.tag;
        for (const auto& [round, id] : s.saved)
            keep[id] = s.names[id];
    }

    for (auto& child : children)
    {
        const juce::String output = child->readAllProcessOutput();
        ASSERT_TRUE(child->waitForProcessToFinish(120000));
        EXPECT_EQ(child->getExitCode(), 0u) << output;
        for (const juce::String& line : juce::StringArray::fromLines(output))
        {
            if (line.startsWith("keep "))
                keep[line.fromFirstOccurrenceOf("keep ", false, false).upToFirstOccurrenceOf(" ", false, false)] =
                    line.fromFirstOccurrenceOf(" ", false, false).fromFirstOccurrenceOf(" ", false, false);
            else if (line.startsWith("gone "))
                gone.insert(line.fromFirstOccurrenceOf("gone ", false, false));
        }
    }
    EXPECT_EQ(keep.size(), size_t(processes + 2) * (rounds - rounds / 4));

    PresetLists lists;
    ASSERT_TRUE(readPresetFile(userFile, kUserPresetKind, {2, 2}, lists).readable());
    std::map<juce::String, juce::String> found;
    size_t ofTheKilled = 0;
    for (const PresetRecord& preset : lists.presets)
    {
        found[preset.uuid] = preset.name;
        ofTheKilled += preset.name.startsWith("k-") ? 1 : 0;
    }
    for (const auto& [id, name] : keep)
        EXPECT_EQ(found.count(id) != 0 ? found[id] : juce::String("(lost)"), name) << id;
    for (const juce::String& id : gone)
        EXPECT_EQ(found.count(id), 0u) << id << " (" << found[id] << ") came back";
    EXPECT_EQ(lists.presets.size(), 4 + 300 + keep.size() + ofTheKilled);
    EXPECT_GT(ofTheKilled, 0u) << "the killed writer had saved before it was killed";
}
