/*
 * Checks the preset store from file reading to undo, against a fake host and two files in a
 * temporary folder. The tests put files and host state in place, call start(), which runs the
 * first load, and then drive the store by loading, reloading or changing host values. Whatever the
 * first load should see must therefore be set before start(), while the log holds only signals
 * sent after it. Results are read from the preset list, the host's values, the recorded preset
 * identifier, the signal log and the undo history. Host values changed directly reach the store's
 * modified flag only through updateModified or a later load.
 */
#include "PresetStoreFixture.h"

#include <ProductConstants.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

using namespace presettest;

using namespace std::string_literals;

namespace
{
// Adds nothing to the fixture but the suite name. GoogleTest builds a new object for each test, so
// folder, host, undo history and log start fresh.
class PresetStore : public PresetStoreFixture
{
};

TEST_F(PresetStore, WithoutFilesEverythingIsEmptyAndQuiet)
{
    start();
    EXPECT_TRUE(store->presets.empty());
    EXPECT_TRUE(store->sections.empty());
    EXPECT_EQ(store->defaultIndex, 0u);
    // The second argument makes the load undoable, the third applies the stored values to the
    // host. With an empty list even index 0 is out of range, and the load reports false.
    EXPECT_FALSE(store->loadPreset(0, true, true));
    EXPECT_FALSE(store->findPresetIndex("f-1").valid);
    // An unknown identifier has a fallback name but no fallback note: the name lookup answers, the
    // note lookup throws.
    EXPECT_EQ(store->getPresetName("f-1").get(), "None");
    EXPECT_THROW(store->getPresetNote("f-1"), std::runtime_error);
    for (unsigned i = 0; i < 24; ++i)
        EXPECT_FALSE(store->isParameterModified(i, 0.5f));
    EXPECT_EQ(host.setCount, 0);
}

TEST_F(PresetStore, RegistersTheUserFileThenTheFactoryFile)
{
    // Written in the opposite order to the one expected below, so the listing can't depend on
    // which file came first on disk.
    writeFile(factoryFile, factoryFixture);
    writeFile(userFile, userFixture);
    start();
    ASSERT_EQ(store->presetFiles.size(), 2u);
    EXPECT_EQ(store->presetFiles[0].kind, kUserPresetKind);
    EXPECT_EQ(store->presetFiles[0].path, userFile.getFullPathName());
    EXPECT_EQ(store->presetFiles[1].kind, kFactoryPresetKind);
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    // The four user presets take indices 0 to 3, so index 4 is F1, the first factory preset.
    EXPECT_EQ(store->presets[4].kind, kFactoryPresetKind);
}

TEST_F(PresetStore, FirstLoadSelectsTheDefaultWithoutApplyingIt)
{
    writeFile(factoryFile, factoryFixture);
    start();
    // The factory favourite f-2 is the second preset in the list, hence index 1.
    EXPECT_EQ(store->defaultIndex, 1u);
    EXPECT_TRUE(store->hasCurrent);
    EXPECT_EQ(store->currentIndex, 1u);
    EXPECT_EQ(host.setCount, 0);
    // Only the section holding the current preset is opened: F2 lies in Fa, so Fb stays closed.
    EXPECT_TRUE(store->sections[0].expanded);
    EXPECT_FALSE(store->sections[1].expanded);
    // The host is connected to currentPresetChanged before the first load, so even this automatic
    // selection is recorded.
    EXPECT_EQ(host.lastPresetRecorded, "f-2");
}

// One row of the favourites table: what the two files contain and the name of the preset that must
// become the default.
struct FavouriteCase
{
    const char* userFavourite; // nullptr: none
    const char* factoryFavourite;
    // False writes an empty file instead of leaving the file out, which also replaces the text of
    // the row before.
    bool userPresets;
    bool factoryPresets;
    const char* expectedDefault;
};

TEST_F(PresetStore, DefaultPresetFollowsTheFavourites)
{
    const FavouriteCase cases[] = {
        {"u-2", "f-2", true, true, "U2"},   // a user favourite naming a user preset wins
        {"f-3", "f-2", true, true, "F2"},   // naming a factory preset, it gives way to the factory favourite
        {"f-3", nullptr, true, true, "F3"}, // ... unless the factory file names none
        {"gone", "f-2", true, true, "F2"},
        {"gone", "gone", true, true, "F1"},
        {nullptr, nullptr, true, true, "F1"}, // no favourite: the first factory preset
        {nullptr, nullptr, true, false, "U1"}, // only user presets: the first preset
        {"u-3", nullptr, true, false, "U3"},
    };
    for (const FavouriteCase& c : cases)
    {
        std::string user = userFixture, factory = factoryFixture;
        // Both keys must match the start of their fixture character for character, as replace()
        // goes by length alone. The factory key includes the favourite already in the fixture, so
        // replacing it can swap or remove that entry; the user fixture has none, so there the text
        // is only extended.
        const std::string userKey = R"({"PW3X": {)", factoryKey = R"({"PW3X": {"favorite": "f-2", )";
        user.replace(0, userKey.size(), userKey + (c.userFavourite ? "\"favorite\": \""s + std::string(c.userFavourite) + "\", " : ""));
        factory.replace(0, factoryKey.size(), R"({"PW3X": {)"s + (c.factoryFavourite ? "\"favorite\": \""s + std::string(c.factoryFavourite) + "\", " : std::string()));
        writeFile(userFile, c.userPresets ? user : "");
        writeFile(factoryFile, c.factoryPresets ? factory : "");
        // The row before left its own preset recorded. Were it kept, that preset would be selected
        // again and the current index could differ from the default.
        host.lastPresetRecorded = "";
        start();
        EXPECT_EQ(store->presets.at(store->defaultIndex).name, c.expectedDefault)
            << (c.userFavourite ? c.userFavourite : "-") << " / " << (c.factoryFavourite ? c.factoryFavourite : "-");
        // With nothing recorded, the first load must select the default itself.
        EXPECT_EQ(store->currentIndex, store->defaultIndex);
    }
}

TEST_F(PresetStore, RecordedPresetBecomesCurrentAgainWithItsModifiedFlag)
{
    writeFile(factoryFile, factoryFixture);
    host.lastPresetRecorded = "f-3";
    start();
    EXPECT_EQ(currentName(), "F3");
    EXPECT_FALSE(store->modified) << "not recomputed for the recorded preset";
    EXPECT_TRUE(store->sections[1].expanded);

    // Set directly, so no comparison is behind it. The reload finds f-3 again and must carry the
    // flag over as it is.
    store->modified = true;
    store->loadPresets();
    EXPECT_TRUE(store->modified);
    EXPECT_EQ(currentName(), "F3");
}

TEST_F(PresetStore, RecordedPresetThatVanishedGivesTheDefaultAndRecomputesModified)
{
    writeFile(factoryFile, factoryFixture);
    host.lastPresetRecorded = "deleted";
    // The host is given F2's values before the first load. Since f-3 or any other recorded preset
    // isn't found, the flag is worked out by comparison and comes out false.
    host.setPlain(5, -6.0f); // what F2 stores
    // F2 stores 5 for this parameter, which is clamped to 10 before comparing. A comparison with
    // the raw 5 would report a change.
    host.setPlain(2, 10.0f); // F2's 5 Hz, limited to the range
    host.setPlain(0, 0.0f);
    start();
    EXPECT_EQ(currentName(), "F2");
    EXPECT_FALSE(store->modified);
    EXPECT_EQ(host.lastPresetRecorded, "f-2");

    host.setPlain(5, -5.0f);
    // The first load replaced the recorded identifier with f-2, so the vanished one has to be put
    // back to take the fallback path again.
    host.lastPresetRecorded = "deleted";
    log.events.clear();
    store->loadPresets();
    EXPECT_TRUE(store->modified);
    // The selection is announced before the recomputed flag, and reloaded comes last. There is no
    // before or after event, so this fallback makes no undo step.
    EXPECT_EQ(log.events, (std::vector<std::string>{"name:F2,1", "current:f-2", "index:1", "modified:1", "reloaded"}));
}

TEST_F(PresetStore, ChannelFilterUsesTheBusesAtReading)
{
    writeFile(factoryFile, R"({"PW3X": {"sections": [{"presets": [
        {"name": "mono", "channels": [[1, 1]]}, {"name": "stereo", "channels": [[2, 2]]}, {"name": "any"}]}]}})");
    start();
    EXPECT_EQ(listed(), ":[stereo,any]");
    // The file is untouched; only the buses differ. The reload must filter again, letting mono in
    // and stereo out, while the preset without a channel list stays in both cases.
    host.inputs = host.outputs = 1;
    store->loadPresets();
    EXPECT_EQ(listed(), ":[mono,any]");
}

TEST_F(PresetStore, LoadingAppliesUnlockedStoredValuesClampedToTheirRange)
{
    writeFile(factoryFile, factoryFixture);
    start();
    // Start values that differ from the presets show what a load writes: parameter 7 must move to
    // 5000, while 8 must keep its 9.
    host.setPlain(7, 1234.0f);
    host.setPlain(8, 9.0f);
    host.parameters[0] = 1.0f;
    host.locks[0] = true;
    ASSERT_TRUE(store->loadPreset(indexOf("f-1"), false, true));
    EXPECT_FLOAT_EQ(host.plain(5), 3.0f);
    EXPECT_FLOAT_EQ(host.plain(7), 5000.0f);
    EXPECT_FLOAT_EQ(host.plain(8), 9.0f) << "not stored by the preset";

    ASSERT_TRUE(store->loadPreset(indexOf("f-2"), false, true));
    EXPECT_FLOAT_EQ(host.plain(5), -6.0f);
    // The clamped value sits at the bottom of the range, which is 0 in normalised form.
    EXPECT_FLOAT_EQ(*host.parameters[2], 0.0f) << "5 Hz lies below the range";
    EXPECT_FLOAT_EQ(*host.parameters[0], 1.0f) << "locked: F2's 0 is not applied";
}

TEST_F(PresetStore, ALockedParameterKeepsItsValueAndShowsAsModified)
{
    writeFile(factoryFile, factoryFixture);
    start();
    host.locks[5] = true;
    host.setPlain(5, 10.0f);
    ASSERT_TRUE(store->loadPreset(indexOf("f-1"), true, true));
    EXPECT_FLOAT_EQ(host.plain(5), 10.0f);
    // The load clears the flag without comparing, although the locked 10 differs from the stored
    // 3. Only the full comparison below, asked for with empty arguments, finds the difference.
    EXPECT_FALSE(store->modified);
    store->updateModified({}, {});
    EXPECT_TRUE(store->modified);
}

TEST_F(PresetStore, MissingProcessorParametersAreSkipped)
{
    writeFile(factoryFile, factoryFixture);
    start();
    // F1 stores values for parameters 5 and 7 only. With both missing, the load has nothing to
    // write but still succeeds, and the comparison has nothing to find different.
    host.parameters[5].reset();
    host.parameters[7].reset();
    host.setCount = 0;
    ASSERT_TRUE(store->loadPreset(indexOf("f-1"), false, true));
    EXPECT_EQ(host.setCount, 0);
    store->updateModified({}, {});
    EXPECT_FALSE(store->modified);
}

TEST_F(PresetStore, AnUndoableLoadEmitsItsSignalsInOrder)
{
    writeFile(factoryFile, factoryFixture);
    start();
    ASSERT_TRUE(store->loadPreset(indexOf("f-3"), true, true));
    // Fb was closed, so its opening comes first. The before event still names f-2, and after
    // follows once the selection is complete; the recorder needs this pair to enclose the whole
    // change.
    EXPECT_EQ(log.events, (std::vector<std::string>{"section:1", "before:f-2", "modified:0", "name:F3,1", "current:f-3",
                                                    "index:2", "after:f-3"}));
}

TEST_F(PresetStore, ASelectionWithoutUndoOrValuesEmitsOnlyTheSelection)
{
    writeFile(factoryFile, factoryFixture);
    start();
    ASSERT_TRUE(store->loadPreset(indexOf("f-1"), false, false));
    // F1 shares the open section Fa with F2, so no section event appears. The modified flag isn't
    // announced either, since no values were applied.
    EXPECT_EQ(log.events, (std::vector<std::string>{"name:F1,1", "current:f-1", "index:0"}));
    EXPECT_EQ(host.setCount, 0);
}

TEST_F(PresetStore, LoadingTheCurrentPresetAgainActsOnlyWhenModified)
{
    writeFile(factoryFile, factoryFixture);
    start();
    store->updateModified({}, {});
    ASSERT_TRUE(store->loadPreset(indexOf("f-1"), true, true));
    // The first load of F1 has added its own step, so later counts are taken relative to this one.
    const size_t steps = undoSteps();
    log.events.clear();

    // Same preset and nothing modified: the load is refused before any signal, so it leaves no
    // empty undo step.
    EXPECT_FALSE(store->loadPreset(indexOf("f-1"), true, true));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(undoSteps(), steps);

    host.setPlain(5, 7.0f);
    // The host change alone doesn't reach the store; without this call the flag would stay false
    // and the next load would be refused.
    store->updateModified(5, *host.parameters[5]);
    ASSERT_TRUE(store->modified);
    EXPECT_TRUE(store->loadPreset(indexOf("f-1"), true, true));
    EXPECT_FLOAT_EQ(host.plain(5), 3.0f);
    EXPECT_FALSE(store->modified);
    EXPECT_EQ(undoSteps(), steps + 1);
}

// A preset load never joins an earlier step, and undoing it brings back the
// values and the selection that were there before.
TEST_F(PresetStore, PresetLoadIsOneUndoStep)
{
    writeFile(factoryFile, factoryFixture);
    start();
    // F2 stores -6 here, so 12 makes the state modified. Undo then has both a changed value and a
    // set flag to bring back.
    host.setPlain(5, 12.0f);
    store->updateModified(5, *host.parameters[5]);
    ASSERT_TRUE(store->modified);
    const auto before = host.parameters;

    ASSERT_TRUE(store->loadPreset(indexOf("f-1"), true, true));
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(currentName(), "F1");

    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(host.parameters, before);
    EXPECT_EQ(currentName(), "F2");
    // The flag returns with the values: parameter 5 is 12 again, not F2's -6.
    EXPECT_TRUE(store->modified);
    EXPECT_EQ(host.lastPresetRecorded, "f-2");

    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(currentName(), "F1");
    EXPECT_FALSE(store->modified);
    EXPECT_FLOAT_EQ(host.plain(5), 3.0f);
}

TEST_F(PresetStore, OnlyALoadWithAPreviousPresetIsRecorded)
{
    writeFile(factoryFile, factoryFixture);
    start();
    // Not undoable, so the recorder adds no step even though values are applied.
    store->loadPreset(indexOf("f-1"), false, true);
    EXPECT_EQ(undoSteps(), 0u);
    store->loadPresets(); // a reload always ends with a current preset
    store->loadPreset(indexOf("f-3"), true, true);
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(PresetStore, ModifiedComparesAtDisplayPrecisionAndIgnoresMasterOnOff)
{
    writeFile(factoryFile, factoryFixture);
    start();
    store->loadPreset(indexOf("f-1"), false, true);
    const float stored = convertToNormalised(5, 3.0f);
    EXPECT_FALSE(store->isParameterModified(5, stored));
    EXPECT_FALSE(store->isParameterModified(5, convertToNormalised(5, 3.02f))) << "3.02 dB shows as 3.0";
    EXPECT_TRUE(store->isParameterModified(5, convertToNormalised(5, 3.1f)));
    EXPECT_FALSE(store->isParameterModified(6, 0.9f)) << "not stored by the preset";
    // Valid indices end at 23; one past the end answers false instead of failing.
    EXPECT_FALSE(store->isParameterModified(24, 0.9f));

    store->loadPreset(indexOf("f-2"), false, true);
    // F2 stores 0 for this parameter, so 1 differs from it and would count for an ordinary one.
    EXPECT_FALSE(store->isParameterModified(0, 1.0f)) << "Master On/Off never makes a preset modified";
}

TEST_F(PresetStore, UpdateModifiedEmitsOnlyOnChange)
{
    writeFile(factoryFile, factoryFixture);
    start();
    store->loadPreset(indexOf("f-1"), false, true);
    log.events.clear();
    store->updateModified(5, convertToNormalised(5, 3.0f));
    EXPECT_TRUE(log.events.empty());
    store->updateModified(5, convertToNormalised(5, 4.0f));
    // Going from 4 to 5 leaves the flag true, so this call adds no event.
    store->updateModified(5, convertToNormalised(5, 5.0f));
    EXPECT_EQ(log.events, std::vector<std::string>{"modified:1"});
    store->updateModified(5, convertToNormalised(5, 3.0f));
    EXPECT_EQ(log.events, (std::vector<std::string>{"modified:1", "modified:0"}));
}

TEST_F(PresetStore, SectionsKeepTheirOpenedStateAndOpenForTheCurrentPreset)
{
    writeFile(factoryFile, factoryFixture);
    start();
    store->loadPreset(indexOf("f-3"), false, false);
    // F3 in Fb is current, so nothing forces Fa open again. The reload must carry the closed state
    // over to the rebuilt list.
    store->sections[0].expanded = false; // closed in the preset browser
    store->loadPresets();
    EXPECT_FALSE(store->sections[0].expanded);
    EXPECT_TRUE(store->sections[1].expanded) << "holds the current preset";

    log.events.clear();
    store->loadPreset(indexOf("f-1"), false, false);
    store->loadPreset(indexOf("f-2"), false, false);
    // F1 opens Fa; F2 then finds it open and sends no second event.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "section:0"), 1);
    EXPECT_TRUE(store->sections[0].expanded);
}

TEST_F(PresetStore, SetCurrentPresetStateSelectsAndRestoresTheFlag)
{
    writeFile(factoryFile, factoryFixture);
    start();
    store->setCurrentPresetState("f-3", true);
    EXPECT_EQ(currentName(), "F3");
    EXPECT_TRUE(store->modified);
    // The selection runs first, then the flag is set. As it changes to true, the name and current
    // preset are announced a second time.
    EXPECT_EQ(log.events, (std::vector<std::string>{"section:1", "name:F3,1", "current:f-3", "index:2", "modified:1",
                                                    "name:F3,0", "current:f-3"}));
    log.events.clear();
    // An unknown identifier leaves everything as it is: no signal, and the false passed with it
    // isn't taken over.
    store->setCurrentPresetState("nothing", false);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(host.setCount, 0);
}

TEST_F(PresetStore, LookupsByIdentifier)
{
    writeFile(factoryFile, R"({"PW3X": {"sections": [{"presets": [
        {"name": "A", "uuid": "x", "note": "first"}, {"name": "B", "uuid": "x"}, {"name": "", "uuid": "e"},
        {"name": "C"}, {"name": "D"}]}]}})");
    start();
    EXPECT_EQ(store->findPresetIndex("x").get(), 0u) << "the first match in list order";
    // A, B and the nameless preset carry identifiers, so index 3 is C, the first of the two
    // presets without one.
    EXPECT_EQ(store->findPresetIndex("").get(), 3u);
    EXPECT_FALSE(store->findPresetIndex("X").valid) << "identifiers compare exactly";
    EXPECT_EQ(store->getPresetName("e").get(), "None");
    EXPECT_EQ(store->getPresetNote("x").get(), "first");
    EXPECT_THROW(store->loadPresetById("nothing"), std::runtime_error);
    // Having no name doesn't prevent loading; only an identifier that isn't found throws.
    EXPECT_TRUE(store->loadPresetById("e"));
}

TEST_F(PresetStore, LastPresetIdFallsBackToTheProductPreset)
{
    writeFile(factoryFile, factoryFixture);
    start();
    host.lastPresetRecorded = "";
    // With no preset recorded the identifier falls back to the product's own. No preset in the
    // list carries it, so the name stays empty.
    EXPECT_EQ(store->getLastPresetId(), juce::String(kProductUUID));
    EXPECT_EQ(store->getLastPresetName(), "");
    host.lastPresetRecorded = "f-3";
    EXPECT_EQ(store->getLastPresetId(), "f-3");
    EXPECT_EQ(store->getLastPresetName(), "F3");
}
} // namespace

// A factory file damaged, gone or grown past the limit under a running
// product keeps the presets read from it: a reload (the browser opened again)
// neither drops them nor moves the current preset to a user preset. The
// status tells the fault all the same.
TEST_F(PresetStore, AFactoryFileDamagedAfterItReadKeepsItsPresets)
{
    writeFile(factoryFile, factoryFixture);
    writeFile(userFile, userFixture);
    start();
    ASSERT_EQ(currentName(), "F2");
    const std::string before = listed();

    // One way to spoil the factory file, with the problem its status must then report. The damages
    // run in sequence on the same file and store, so the kept presets must survive repeated failed
    // readings.
    struct Damage
    {
        const char* what;
        std::function<void()> apply;
        PresetFileProblem problem;
    };
    const Damage damages[] = {
        {"junk", [&] { writeFile(factoryFile, "\x89PNG junk"); }, PresetFileProblem::notJson},
        {"cut short", [&] { writeFile(factoryFile, std::string(factoryFixture).substr(0, 120)); },
         PresetFileProblem::notJson},
        {"a preset of the wrong type", [&] { writeFile(factoryFile, R"({"PW3X": {"sections": [{"presets": [5]}]}})"); },
         PresetFileProblem::wrongShape},
        {"gone", [&] { factoryFile.deleteFile(); }, PresetFileProblem::none},
    };
    for (const Damage& d : damages)
    {
        d.apply();
        log.events.clear();
        store->loadPresets();
        EXPECT_EQ(listed(), before) << d.what;
        EXPECT_EQ(currentName(), "F2") << d.what;
        EXPECT_EQ(host.lastPresetRecorded, "f-2") << d.what;
        EXPECT_EQ(store->presets.at(store->defaultIndex).name, "F2") << d.what;
        // Checks the path as well as the result: U1 must not be selected even for a moment, as the
        // host would record it.
        EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "name:U1,1"), 0) << d.what;
        EXPECT_EQ(store->presetFiles[1].status.problem, d.problem) << d.what;
    }

    // Once it reads whole again, what it holds now counts.
    writeFile(factoryFile, R"({"PW3X": {"sections": [{"section": "New", "presets": [{"name": "N", "uuid": "n"}]}]}})");
    store->loadPresets();
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] New:[N]");
}

// A file read again is read anew whenever its bytes or the buses changed,
// however little: same size, same time, other content.
TEST_F(PresetStore, AReloadSeesEveryChangeOfAFile)
{
    writeFile(factoryFile, factoryFixture);
    writeFile(userFile, userFixture);
    start();
    std::string changed = userFixture;
    // Both names are four characters with their quotes, so the file size stays the same.
    changed.replace(changed.find("\"U2\""), 4, "\"V2\"");
    const auto modified = userFile.getLastModificationTime();
    writeFile(userFile, changed);
    // Put back after writing, since the write itself sets a new time. Size and time now match the
    // earlier reading and only the bytes differ.
    userFile.setLastModificationTime(modified);
    store->loadPresets();
    EXPECT_EQ(listed(), "User:[U1,V2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");

    writeFile(userFile,
              R"({"PW3X": {"sections": [{"section": "Mono", "presets": [{"name": "m", "channels": [[1, 1]]}]}]}})");
    store->loadPresets();
    // Under stereo buses the mono preset is filtered out, and its section, left empty, isn't
    // listed.
    EXPECT_EQ(listed(), "Fa:[F1,F2] Fb:[F3]");
    // Now the file stays the same and only the buses change, so a result kept for the file alone
    // would miss the mono preset.
    host.inputs = host.outputs = 1;
    store->loadPresets();
    EXPECT_EQ(listed(), "Mono:[m] Fa:[F1,F2] Fb:[F3]");
}

TEST_F(PresetStore, AReloadSeesAChangeOfAFileLongUnchanged)
{
    // A file last changed over a second before a reading is not read again
    // while its status stays; a change of the same size with its time set
    // back must still show.
    writeFile(factoryFile, factoryFixture);
    writeFile(userFile, userFixture);
    // Lets both files grow older than the one-second limit before the first reading.
    juce::Thread::sleep(2100);
    start();
    store->loadPresets();
    std::string changed = userFixture;
    changed.replace(changed.find("\"U2\""), 4, "\"V2\"");
    // The struct keyword is required because a function has the same name.
    struct stat before
    {
    };
    ASSERT_EQ(::stat(userFile.getFullPathName().toRawUTF8(), &before), 0);
    {
        // In place: the same inode.
        juce::FileOutputStream out(userFile);
        ASSERT_TRUE(out.openedOk());
        // The stream opens an existing file at its end, so without this the text would be appended
        // and the size would change.
        out.setPosition(0);
        out.write(changed.data(), changed.size());
    }
    // utimensat expects the access time first, then the modification time. Setting them still
    // renews the inode's change time, which can't be put back this way.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, userFile.getFullPathName().toRawUTF8(), times, 0), 0);
    store->loadPresets();
    EXPECT_EQ(listed(), "User:[U1,V2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
}
