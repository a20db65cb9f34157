/*
 * Drives the store's editing calls on preset files in the fixture's folder: saving, replacing,
 * updating, editing, deleting, moving and choosing the default. A test puts its files in place,
 * calls start() to have them read, runs an operation, and then compares the JSON parsed again from
 * disk with the store's own list, selection and default. The fixture's event log, undo count and
 * recording host show side effects, so an operation that should do nothing can be told from one
 * that writes or signals. The later tests turn to failure: unreadable files, wrong shapes, a size
 * limit and failing writes, where file and memory must both stay as they were.
 */
#include "PresetStoreFixture.h"

#include <functional>

using namespace presettest;
using nlohmann::json;

namespace
{
class PresetEditing : public PresetStoreFixture
{
protected:
    // Parses the file anew on each call, so it shows what is on disk now and not what the store
    // holds. The text must be valid JSON, since parse() throws otherwise; tests with broken files
    // compare the raw text instead.
    json userRoot() const { return json::parse(readFile(userFile)); }
    // The root is a non-const temporary, so a missing key becomes null in it instead of failing,
    // and the file is not touched. A file without sections thus gives a null list of size 0. The
    // result is copied out before the temporary goes.
    json firstSection() const { return userRoot()["PW3X"]["sections"][0]["presets"]; }

    // Keeps the order of the file, which the move tests rely on. Each entry must be an object with
    // a string "name": the entry is const here, so a missing key is not filled in.
    std::vector<std::string> names(const json& presets) const
    {
        std::vector<std::string> out;
        for (const json& p : presets)
            out.push_back(p["name"]);
        return out;
    }

    // Gives the list "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]" with F2 as the default.
    // start() comes last because it reads the files as they are at that moment.
    void startWithBothFiles()
    {
        writeFile(factoryFile, factoryFixture);
        writeFile(userFile, userFixture);
        start();
    }
};

TEST_F(PresetEditing, SavingTheFirstPresetCreatesTheUserFileAndIsOneUndoStep)
{
    writeFile(factoryFile, factoryFixture);
    start();
    // Starting alone must not create the file; otherwise its presence later would prove nothing
    // about the save.
    ASSERT_FALSE(userFile.exists());

    // The identifier is the text form of a UUID: 32 hex digits and 4 hyphens make 36 characters.
    // An empty string would mean that the save failed.
    const juce::String id = store->saveNewPreset("Mine", "my note", "https://u", values(4.5f));
    ASSERT_EQ(id.length(), 36);
    const json root = userRoot();
    // The sizes catch members nobody asked for: a first save writes sections and no favourite.
    EXPECT_EQ(root.size(), 1u);
    EXPECT_EQ(root["PW3X"].size(), 1u) << "only sections";
    EXPECT_EQ(root["PW3X"]["sections"][0]["section"], "User");
    EXPECT_EQ(root["PW3X"]["sections"][0]["about"], "User presets. Hooray!\n");
    EXPECT_EQ(firstSection()[0]["uuid"], id.toStdString());
    // Values are keyed by the parameter's index as text. 4.5 is exact in binary, so the float that
    // went in equals the double that JSON gives back.
    EXPECT_EQ(firstSection()[0]["values"]["5"], 4.5);

    EXPECT_EQ(listed(), "User:[Mine] Fa:[F1,F2] Fb:[F3]");
    EXPECT_EQ(currentName(), "Mine");
    EXPECT_FALSE(store->modified);
    EXPECT_FLOAT_EQ(host.plain(5), 4.5f);
    EXPECT_EQ(host.lastPresetRecorded, id);
    EXPECT_EQ(undoSteps(), 1u);
    // Only the last event is fixed in its place. That the default preset F2 was announced as being
    // left is checked by presence, wherever it falls among the others.
    EXPECT_EQ(log.events.back(), "modified:0");
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "before:f-2"), log.events.end());
}

// Within the first section the name decides: the second save finds "A" there and takes its place,
// so the list stays at one entry, but under a new identifier. Code that kept the first identifier
// no longer finds the preset.
TEST_F(PresetEditing, SavingANameTwiceReplacesThePresetAndItsIdentifier)
{
    writeFile(factoryFile, factoryFixture);
    start();
    const juce::String first = store->saveNewPreset("A", "", "u1", values(1.0f));
    const juce::String second = store->saveNewPreset("A", "", "u2", values(2.0f));
    ASSERT_NE(first, second);

    const json presets = firstSection();
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0]["uuid"], second.toStdString());
    EXPECT_EQ(presets[0]["values"]["5"], 2.0);
    EXPECT_EQ(listed(), "User:[A] Fa:[F1,F2] Fb:[F3]");
    EXPECT_EQ(store->presets[store->currentIndex].uuid, second);
    EXPECT_FALSE(store->modified);
}

// The name is looked up in the first section only. U4 already exists in "More", yet the save
// appends another U4 to "User", so names are not unique across sections and only the identifier
// tells the two apart.
TEST_F(PresetEditing, SavingANameOfALaterSectionAppendsToTheFirst)
{
    startWithBothFiles();
    store->saveNewPreset("U4", "", "u", values(1.0f));
    EXPECT_EQ(listed(), "User:[U1,U2,U3,U4] More:[U4] Fa:[F1,F2] Fb:[F3]");
}

// Unlike a save under a used name, replacing is told which identifier to write, so references to
// "u-2" stay valid. The entry keeps its place at index 1 and becomes the current preset.
TEST_F(PresetEditing, ReplacingKeepsTheGivenIdentifier)
{
    startWithBothFiles();
    ASSERT_TRUE(store->replacePreset("u-2", "U2", "replaced", "u", values(-2.0f)));
    EXPECT_EQ(firstSection()[1]["uuid"], "u-2");
    EXPECT_EQ(firstSection()[1]["note"], "replaced");
    EXPECT_EQ(currentName(), "U2");
}

// Having nothing to update counts as success, for a factory preset and for an unknown identifier
// alike. A caller cannot learn from the true result that something was written.
TEST_F(PresetEditing, UpdatingAFactoryPresetDoesNothing)
{
    startWithBothFiles();
    const std::string before = readFile(userFile);
    EXPECT_TRUE(store->updatePreset("f-1", "u", values(1.0f)));
    EXPECT_TRUE(store->updatePreset("unknown", "u", values(1.0f)));
    EXPECT_EQ(readFile(userFile), before);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PresetEditing, UpdatingKeepsNameNoteAndIdentifierAndReplacesUrlAndValues)
{
    startWithBothFiles();
    ASSERT_TRUE(store->updatePreset("u-1", "https://new", values(-3.0f)));
    const json preset = firstSection()[0];
    EXPECT_EQ(preset["name"], "U1");
    EXPECT_EQ(preset["note"], "n1");
    EXPECT_EQ(preset["uuid"], "u-1");
    EXPECT_EQ(preset["url"], "https://new");
    EXPECT_EQ(preset["values"]["5"], -3.0);
    // The count shows that the whole set of values is written, not only key 5.
    EXPECT_EQ(preset["values"].size(), 24u);
    EXPECT_EQ(names(firstSection()), (std::vector<std::string>{"U1", "U2", "U3"}));
}

// The entry is found by its identifier, so a preset of a later section is
// updated where it is instead of gaining a copy in the first section.
TEST_F(PresetEditing, UpdatingFindsTheEntryByIdentifierInAnySection)
{
    startWithBothFiles();
    ASSERT_TRUE(store->updatePreset("u-4", "https://new", values(6.0f)));
    const json root = userRoot();
    EXPECT_EQ(names(firstSection()), (std::vector<std::string>{"U1", "U2", "U3"}));
    EXPECT_EQ(root["PW3X"]["sections"][1]["presets"][0]["url"], "https://new");
    EXPECT_EQ(root["PW3X"]["sections"][1]["presets"][0]["note"], "n4");
    // Updating also selects the preset, even one outside the first section.
    EXPECT_EQ(currentName(), "U4");
}

// A preset is found by its identifier in any section: every operation on a
// preset of the user file's last section acts on it there, and the first
// section gains no copy of it.
TEST_F(PresetEditing, EveryOperationFindsItsPresetInTheLastSection)
{
    // L2 stands second in its section so that a move to the front shows, and it has an old note
    // and url so that each case shows which members it keeps and which it replaces.
    const char* const threeSections = R"({"PW3X": {"sections": [
        {"section": "User", "presets": [{"name": "U1", "uuid": "u-1"}]},
        {"section": "More", "presets": [{"name": "M1", "uuid": "m-1"}]},
        {"section": "Last", "presets": [
            {"name": "L1", "uuid": "l-1"},
            {"name": "L2", "uuid": "l-2", "note": "old", "url": "old", "values": {"5": 1}}]}]}})";
    // The indexOf() calls sit inside the lambdas so that they look in the list that start() has
    // just loaded, not in whatever is there when the table is built. listedAfter leaves out the
    // factory part, which is the same for each case and is added at the comparison.
    struct Case
    {
        const char* what;
        std::function<bool(KelPresetController&)> run;
        const char* listedAfter;
        std::function<void(const json& last)> check;
    };
    const PresetValues v = values(-2.5f);
    const Case cases[] = {
        {"rename", [](KelPresetController& s) { return s.editPreset("l-2", "Renamed", "new"); },
         "User:[U1] More:[M1] Last:[L1,Renamed]",
         [](const json& last) {
             EXPECT_EQ(last[1]["name"], "Renamed");
             EXPECT_EQ(last[1]["note"], "new");
             EXPECT_EQ(last[1]["url"], "old");
         }},
        {"update", [&](KelPresetController& s) { return s.updatePreset("l-2", "new", v); },
         "User:[U1] More:[M1] Last:[L1,L2]",
         [](const json& last) {
             EXPECT_EQ(last[1]["note"], "old");
             EXPECT_EQ(last[1]["url"], "new");
             EXPECT_EQ(last[1]["values"]["5"], -2.5);
         }},
        {"replace", [&](KelPresetController& s) { return s.replacePreset("l-2", "L2", "replaced", "new", v); },
         "User:[U1] More:[M1] Last:[L1,L2]",
         [](const json& last) {
             EXPECT_EQ(last[1]["uuid"], "l-2");
             EXPECT_EQ(last[1]["note"], "replaced");
         }},
        {"move", [&](KelPresetController& s) { return s.movePreset(indexOf("l-2"), 0); },
         "User:[U1] More:[M1] Last:[L2,L1]", [](const json& last) { EXPECT_EQ(last[0]["uuid"], "l-2"); }},
        {"favourite", [&](KelPresetController& s) { return s.setFavoritePreset(indexOf("l-2")); },
         "User:[U1] More:[M1] Last:[L1,L2]", [](const json&) {}},
        {"delete", [&](KelPresetController& s) { return s.deletePreset(indexOf("l-2")); },
         "User:[U1] More:[M1] Last:[L1]", [](const json& last) { EXPECT_EQ(last.size(), 1u); }},
    };
    // Files and store are set up anew for each case, so a rename or delete cannot leak into the
    // next one. The list is checked in memory and the last section on disk, since the two could
    // differ.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        writeFile(factoryFile, factoryFixture);
        writeFile(userFile, threeSections);
        start();
        ASSERT_TRUE(c.run(*store));
        EXPECT_EQ(listed(), std::string(c.listedAfter) + " Fa:[F1,F2] Fb:[F3]");
        const json root = userRoot();
        EXPECT_EQ(names(firstSection()), std::vector<std::string>{"U1"});
        c.check(root["PW3X"]["sections"][2]["presets"]);
    }
    // The favourite case has an empty check because it changes no entry, so the favourite gets its
    // own run here. The file on disk is now the one the delete case left, in which no favourite
    // was set; L1 is still in it.
    EXPECT_EQ(userRoot()["PW3X"].value("favorite", ""), "");
    start();
    ASSERT_TRUE(store->setFavoritePreset(indexOf("l-1")));
    EXPECT_EQ(userRoot()["PW3X"]["favorite"], "l-1");
    // A user preset chosen as favourite becomes the default although the factory file names F2.
    EXPECT_EQ(store->presets[store->defaultIndex].name, "L1");
}

TEST_F(PresetEditing, EditingTheNoteOfTheCurrentPresetAnnouncesItsName)
{
    startWithBothFiles();
    store->loadPreset(indexOf("u-1"), false, false);
    // Cleared after the load, so that the first event below is the edit's own.
    log.events.clear();
    ASSERT_TRUE(store->editPreset("u-1", "U1", "new note"));
    EXPECT_EQ(firstSection()[0]["note"], "new note");
    // The name is announced although only the note changed, because the preset is the current one.
    EXPECT_EQ(log.events.front(), "name:U1,0");
    EXPECT_EQ(store->getPresetNote("u-1").get(), "new note");
    EXPECT_EQ(currentName(), "U1");
}

// An edit that changes nothing succeeds without a write, while a factory or unknown preset gives
// false. This differs from updatePreset(), which returns true for both of those.
TEST_F(PresetEditing, EditingWithNothingNewWritesNothingAndAFactoryPresetIsRefused)
{
    startWithBothFiles();
    const std::string before = readFile(userFile);
    EXPECT_TRUE(store->editPreset("u-1", "U1", "n1"));
    EXPECT_FALSE(store->editPreset("f-1", "Renamed", "first"));
    EXPECT_EQ(readFile(userFile), before);
    EXPECT_FALSE(store->editPreset("unknown", "X", "Y"));
}

TEST_F(PresetEditing, EditingRenamesAnotherPresetQuietly)
{
    startWithBothFiles();
    store->loadPreset(indexOf("u-1"), false, false);
    log.events.clear();
    ASSERT_TRUE(store->editPreset("u-2", "Two", ""));
    EXPECT_EQ(names(firstSection()), (std::vector<std::string>{"U1", "Two", "U3"}));
    // Only the current preset's name is announced. The test is for a prefix, so whatever follows
    // the name in the event does not matter.
    EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                            [](const std::string& e) { return e.rfind("name:Two", 0) == 0; }),
              0);
}

TEST_F(PresetEditing, DeletingTheCurrentPresetSelectsTheDefaultAndKeepsTheValues)
{
    startWithBothFiles();
    store->loadPreset(indexOf("u-2"), false, true);
    // Taken after the load, so these are U2's values as the host holds them. The number of sets is
    // kept as well, since setting a parameter to the value it already has would not show in a
    // comparison of values.
    const auto values = host.parameters;
    const int sets = host.setCount;
    log.events.clear();

    ASSERT_TRUE(store->deletePreset(indexOf("u-2")));
    EXPECT_EQ(names(firstSection()), (std::vector<std::string>{"U1", "U3"}));
    // The selection falls back to the default F2, but the sound stays U2's. That is why the store
    // counts as modified at once, without the user touching a parameter.
    EXPECT_EQ(currentName(), "F2");
    EXPECT_EQ(host.lastPresetRecorded, "f-2");
    EXPECT_NE(std::find(log.events.begin(), log.events.end(), "current:f-2"), log.events.end());
    EXPECT_EQ(host.parameters, values);
    EXPECT_EQ(host.setCount, sets);
    EXPECT_TRUE(store->modified) << "U2's bass gain differs from F2's";
}

TEST_F(PresetEditing, DeletingRemovesEveryEntryWithTheIdentifierAndNoOther)
{
    writeFile(factoryFile, factoryFixture);
    // Two sections share the identifier "d", and "b" has none, which must not match. A section
    // without presets, a null section and a foreign root member are shapes the delete has to pass
    // over and write back unchanged.
    writeFile(userFile, R"({"PW3X": {"sections": [
        {"presets": [{"name": "a", "uuid": "d"}, {"name": "b"}, {"name": "c", "uuid": "k"}]},
        {"presets": [{"name": "e", "uuid": "d"}]}, {"section": "none"}, null]}, "other": [1]})");
    start();
    ASSERT_TRUE(store->deletePreset(indexOf("d")));
    const json root = userRoot();
    EXPECT_EQ(names(root["PW3X"]["sections"][0]["presets"]), (std::vector<std::string>{"b", "c"}));
    // A section that loses its last preset stays, with an empty list.
    EXPECT_TRUE(root["PW3X"]["sections"][1]["presets"].empty());
    EXPECT_EQ(root["PW3X"]["sections"][2], json::parse(R"({"section": "none"})"));
    EXPECT_EQ(root["other"], json::parse("[1]"));
}

// The call still returns true. The raw text is compared, so a rewrite that only changed the
// formatting would show too.
TEST_F(PresetEditing, DeletingAFactoryPresetLeavesTheUserFileAsItIs)
{
    startWithBothFiles();
    const std::string before = readFile(userFile);
    ASSERT_TRUE(store->deletePreset(indexOf("f-1")));
    EXPECT_EQ(readFile(userFile), before);
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
}

// With an empty user file, index 0 is the factory preset F1, so there is nothing to remove. The
// empty text counts as a null document and is written back as "null"; the next save must accept
// that null and build the sections in its place.
TEST_F(PresetEditing, DeletingOnAnEmptyUserFileWritesNullAndASaveRepairsIt)
{
    writeFile(factoryFile, factoryFixture);
    writeFile(userFile, "");
    start();
    ASSERT_TRUE(store->deletePreset(0));
    EXPECT_EQ(readFile(userFile), "null");
    ASSERT_TRUE(store->saveNewPreset("A", "", "u", values(1.0f)).isNotEmpty());
    EXPECT_EQ(listed(), "User:[A] Fa:[F1,F2] Fb:[F3]");
}

// With no user file, index 0 is again F1. Both calls succeed without creating the file, and so
// does a delete with an index beyond the end of the list.
TEST_F(PresetEditing, DeletingAndMovingLeaveAMissingUserFileAlone)
{
    writeFile(factoryFile, factoryFixture);
    start();
    EXPECT_TRUE(store->deletePreset(0));
    EXPECT_TRUE(store->movePreset(0, 1));
    EXPECT_FALSE(userFile.exists());
    EXPECT_TRUE(store->deletePreset(99));
}

TEST_F(PresetEditing, MovingPutsThePresetAtThePosition)
{
    struct Case
    {
        const char* uuid;
        unsigned position;
        std::vector<std::string> order;
    };
    // The position counts in the list without the moved preset: taking U1 out leaves U2,U3, and
    // inserting at 2 puts it last. Position 5 is beyond the end and gives the same order. A move
    // to the present position leaves the order alone.
    const Case cases[] = {
        {"u-1", 2, {"U2", "U3", "U1"}},
        {"u-1", 5, {"U2", "U3", "U1"}},
        {"u-1", 0, {"U1", "U2", "U3"}},
        {"u-3", 0, {"U3", "U1", "U2"}},
        {"u-2", 1, {"U1", "U2", "U3"}},
    };
    for (const Case& c : cases)
    {
        writeFile(factoryFile, factoryFixture);
        writeFile(userFile, userFixture);
        start();
        ASSERT_TRUE(store->movePreset(indexOf(c.uuid), c.position));
        EXPECT_EQ(names(firstSection()), c.order) << c.uuid << " to " << c.position;
        // The store's own list has to follow the new order as well; the user file's first section
        // comes first in it.
        EXPECT_EQ(store->presets[0].name.toStdString(), c.order[0]);
    }
}

// Choosing the present default or an index past the end succeeds without a write or a signal.
TEST_F(PresetEditing, SettingTheDefaultAgainDoesNothing)
{
    startWithBothFiles();
    const std::string before = readFile(userFile);
    EXPECT_TRUE(store->setFavoritePreset(store->defaultIndex));
    EXPECT_TRUE(store->setFavoritePreset(99));
    EXPECT_EQ(readFile(userFile), before);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PresetEditing, FavouriteOnAMissingFileCreatesItAndASaveAddsSections)
{
    writeFile(factoryFile, factoryFixture);
    start();
    ASSERT_TRUE(store->setFavoritePreset(indexOf("f-3")));
    // Setting a favourite creates a file without sections, so later code must not expect them. The
    // choice is stored even though the factory file's own favourite keeps F2 as the default.
    EXPECT_EQ(userRoot(), json::parse(R"({"PW3X": {"favorite": "f-3"}})"));
    EXPECT_EQ(log.events.back(), "default");
    EXPECT_EQ(store->presets[store->defaultIndex].name, "F2") << "the factory file's own favourite wins";

    ASSERT_TRUE(store->saveNewPreset("A", "", "u", values(1.0f)).isNotEmpty());
    // The save adds sections to the object that is already there instead of replacing it, so the
    // stored favourite survives.
    EXPECT_EQ(userRoot()["PW3X"]["favorite"], "f-3");
    EXPECT_EQ(userRoot()["PW3X"]["sections"][0]["presets"].size(), 1u);
}

TEST_F(PresetEditing, AUserPresetMadeDefaultIsTheDefault)
{
    startWithBothFiles();
    ASSERT_TRUE(store->setFavoritePreset(indexOf("u-3")));
    EXPECT_EQ(store->defaultIndex, indexOf("u-3"));
    EXPECT_EQ(userRoot()["PW3X"]["favorite"], "u-3");
    EXPECT_EQ(names(firstSection()), (std::vector<std::string>{"U1", "U2", "U3"}));
}

// A user file that turned bad after it was read: every operation fails cleanly.
TEST_F(PresetEditing, AFaultyUserFileMakesEveryOperationFailWithoutChanges)
{
    struct Operation
    {
        const char* name;
        std::function<bool(KelPresetController&)> run;
    };
    const PresetValues v = values(1.0f);
    const std::vector<Operation> operations = {
        {"save", [&](KelPresetController& s) { return s.saveNewPreset("New", "", "u", v).isNotEmpty(); }},
        {"replace", [&](KelPresetController& s) { return s.replacePreset("u-2", "U2", "", "u", v); }},
        {"update", [&](KelPresetController& s) { return s.updatePreset("u-2", "u", v); }},
        {"edit", [&](KelPresetController& s) { return s.editPreset("u-2", "X", ""); }},
        {"delete", [&](KelPresetController& s) { return s.deletePreset(indexOf("u-2")); }},
        {"move", [&](KelPresetController& s) { return s.movePreset(indexOf("u-1"), 2); }},
        {"favourite", [&](KelPresetController& s) { return s.setFavoritePreset(indexOf("u-3")); }},
    };
    // The first text breaks off inside an array. In the second, 0xff can occur nowhere in UTF-8,
    // though its brackets balance. The other three parse and still contain u-2, so an operation
    // could find its preset and write if the shape were not checked as a whole.
    const std::vector<std::string> faults = {
        R"({"PW3X": {"sections": [)",                  // does not parse
        "\xef\xbb\xbf{\"PW3X\": {\"a\": \"\xff\"}}", // invalid UTF-8
        // Wrong shapes beyond the first section, which a save would not touch:
        // the reader stops there, so the file is left exactly as it is.
        R"({"PW3X": {"sections": [{"section": "User", "presets": [{"name": "U2", "uuid": "u-2"}]}, 7]}})",
        R"({"PW3X": {"sections": [{"presets": [{"name": "U2", "uuid": "u-2"}]}, {"presets": [{"name": "x", "note": 5}]}]}})",
        R"({"PW3X": {"favorite": 3, "sections": [{"presets": [{"name": "U2", "uuid": "u-2"}]}]}})",
    };
    for (const std::string& fault : faults)
    {
        for (const Operation& op : operations)
        {
            // The store reads good files first and the fault is written afterwards, so its lists
            // are full while the disk is bad. The operations must notice this from the file, not
            // from memory.
            startWithBothFiles();
            store->loadPreset(indexOf("u-2"), true, true);
            // Leaves the store modified. A save that wrongly went through would clear the flag,
            // which the check below would catch.
            host.setPlain(5, 7.0f);
            store->updateModified(5, *host.parameters[5]);
            writeFile(userFile, fault);
            const std::string before = listed();
            const unsigned current = store->currentIndex, defaultIndex = store->defaultIndex;
            // The undo count is compared with this one and not with zero, so steps made by the
            // preparation above do not matter.
            const size_t steps = undoSteps();
            log.events.clear();

            EXPECT_FALSE(op.run(*store)) << op.name;
            EXPECT_EQ(readFile(userFile), fault) << op.name;
            EXPECT_EQ(listed(), before) << op.name;
            EXPECT_EQ(store->currentIndex, current) << op.name;
            EXPECT_EQ(store->defaultIndex, defaultIndex) << op.name;
            EXPECT_TRUE(store->modified) << op.name;
            EXPECT_EQ(undoSteps(), steps) << op.name;
            EXPECT_TRUE(log.events.empty()) << op.name;
        }
    }
}

// Size, time and first bytes of a file (a folder is "folder"), without reading a large one whole.
std::string fingerprintOf(const juce::File& file)
{
    if (file.isDirectory())
        return "folder";
    juce::FileInputStream in(file);
    char head[256] = {};
    // A file that does not open gives no bytes. A failed read may return a negative count, which
    // is raised to 0 below because it would turn into a huge length as size_t. Size and time
    // reveal a change behind the first 256 bytes.
    const int got = in.openedOk() ? in.read(head, int(sizeof(head))) : 0;
    return std::to_string(file.getSize()) + "@" + std::to_string(file.getLastModificationTime().toMilliseconds()) + ":" +
           std::string(head, size_t(std::max(got, 0)));
}

// A user file the reader cannot read whole is reported with its path and
// why; it is never rewritten, the factory presets stay listed, and once the
// file reads again the report is gone.
TEST_F(PresetEditing, AnUnreadableUserFileIsReportedAndLeftAsItIs)
{
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> make;
        PresetFileProblem problem;
        std::string listed;
    };
    // The inner lambda holds its own copy of the text, because it runs in the loop, long after the
    // parameter of the outer one is gone.
    const auto text = [](std::string t) { return [t](const juce::File& f) { writeFile(f, t); }; };
    // Text that does not parse lists nothing from the user file, but a wrong shape keeps what was
    // read before it: U1 stays listed, and reading stops at the 7.
    const Case cases[] = {
        {"truncated", text(std::string(userFixture).substr(0, 120)), PresetFileProblem::notJson, "Fa:[F1,F2] Fb:[F3]"},
        {"junk", text("\x89PNG\r\n junk"), PresetFileProblem::notJson, "Fa:[F1,F2] Fb:[F3]"},
        {"wrong shape", text(R"({"PW3X": {"sections": [{"section": "User", "presets": [{"name": "U1"}]}, 7]}})"),
         PresetFileProblem::wrongShape, "User:[U1] Fa:[F1,F2] Fb:[F3]"},
        {"beyond the size limit",
         [](const juce::File& f) {
             // truncate() needs an existing file, hence the empty one. It then extends the file to
             // one byte over the limit without writing any data.
             writeFile(f, "");
             ASSERT_EQ(::truncate(f.getFullPathName().toRawUTF8(), off_t(kMaxPresetFileBytes + 1)), 0);
         },
         PresetFileProblem::tooLarge, "Fa:[F1,F2] Fb:[F3]"},
        {"a folder", [](const juce::File& f) { f.createDirectory(); }, PresetFileProblem::cannotOpen,
         "Fa:[F1,F2] Fb:[F3]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The round before leaves a good file at this path, where no folder could be created.
        userFile.deleteRecursively();
        writeFile(factoryFile, factoryFixture);
        c.make(userFile);
        // Taken before start(), so it also covers the reading, not only the refused operations.
        const std::string fingerprint = fingerprintOf(userFile);
        start();

        const PresetFile* unreadable = store->unreadableUserFile();
        ASSERT_NE(unreadable, nullptr);
        EXPECT_EQ(unreadable->path, userFile.getFullPathName());
        EXPECT_EQ(unreadable->status.problem, c.problem);
        EXPECT_EQ(listed(), c.listed);

        EXPECT_EQ(store->saveNewPreset("New", "", "u", values(1.0f)), juce::String());
        EXPECT_FALSE(store->setFavoritePreset(indexOf("f-3")));
        EXPECT_EQ(fingerprintOf(userFile), fingerprint);
        EXPECT_EQ(listed(), c.listed);

        // In the last case the path is a folder, which has to go before a file can be written
        // there.
        userFile.deleteRecursively();
        writeFile(userFile, userFixture);
        // The same store reads again, which shows that the report is dropped on a reload and not
        // only by a fresh start.
        store->loadPresets();
        EXPECT_EQ(store->unreadableUserFile(), nullptr);
    }
}

// Saving stops where the file would outgrow what the store reads back.
TEST_F(PresetEditing, TheUserFileNeverGrowsBeyondWhatTheStoreReads)
{
    writeFile(factoryFile, factoryFixture);
    start();
    store->maxFileBytes = 8000;
    int saved = 0;
    // Each name is new, so each save adds an entry; a repeated name would replace one and the file
    // would not grow. The bound of 100 ends the loop if the limit were not kept, and the checks
    // below then fail.
    while (saved < 100 && store->saveNewPreset("P" + juce::String(saved), "", "u", values(1.0f)).isNotEmpty())
        ++saved;
    EXPECT_GT(saved, 2);
    EXPECT_LT(saved, 100);
    EXPECT_LE(userFile.getSize(), 8000);
    store->loadPresets();
    EXPECT_EQ(store->unreadableUserFile(), nullptr);
    // The refused save left no entry behind: the file holds exactly the presets whose saves
    // succeeded.
    EXPECT_EQ(firstSection().size(), size_t(saved));
}

TEST_F(PresetEditing, AReadableOrMissingUserFileIsNoProblem)
{
    writeFile(factoryFile, factoryFixture);
    start();
    EXPECT_EQ(store->unreadableUserFile(), nullptr) << "missing";
    writeFile(userFile, "");
    store->loadPresets();
    EXPECT_EQ(store->unreadableUserFile(), nullptr) << "empty";
    writeFile(factoryFile, "junk");
    store->loadPresets();
    // The user file has its own report. The factory file's problem is kept with its entry in
    // presetFiles, which is the second one, after the user file's.
    EXPECT_EQ(store->unreadableUserFile(), nullptr) << "only the factory file is unreadable";
    EXPECT_EQ(store->presetFiles[1].status.problem, PresetFileProblem::notJson);
}

// Here the faulty text is on disk before the store starts, unlike in the test where a good file
// turns bad. The factory presets are still listed, so f-1 and f-3 can be looked up.
TEST_F(PresetEditing, MembersOfTheWrongTypeFailCleanly)
{
    struct Case
    {
        const char* text;
        std::function<bool(KelPresetController&)> run;
    };
    const PresetValues v = values(1.0f);
    const Case cases[] = {
        {R"({"PW3X": {"sections": [{"presets": "x"}]}})",
         [&](KelPresetController& s) { return s.saveNewPreset("New", "", "u", v).isNotEmpty(); }},
        {R"({"PW3X": {"sections": [{"presets": [3]}]}})",
         [&](KelPresetController& s) { return s.saveNewPreset("New", "", "u", v).isNotEmpty(); }},
        {"[1]", [&](KelPresetController& s) { return s.setFavoritePreset(indexOf("f-3")); }},
        {R"({"PW3X": "x"})", [&](KelPresetController& s) { return s.setFavoritePreset(indexOf("f-3")); }},
        {R"({"PW3X": {"sections": {"a": 1}}})", [&](KelPresetController& s) { return s.editPreset("f-1", "X", ""); }},
        {"", [&](KelPresetController& s) { return s.editPreset("f-1", "X", ""); }},
    };
    for (const Case& c : cases)
    {
        writeFile(factoryFile, factoryFixture);
        writeFile(userFile, c.text);
        start();
        const std::string before = listed();
        EXPECT_FALSE(c.run(*store)) << c.text;
        // For the empty text this also shows that a refused edit does not write "null", as a
        // delete does.
        EXPECT_EQ(readFile(userFile), c.text);
        EXPECT_EQ(listed(), before);
        EXPECT_TRUE(log.events.empty()) << c.text;
    }
}

TEST_F(PresetEditing, AUserFolderThatCannotBeCreatedGivesNoIdentifier)
{
    writeFile(factoryFile, factoryFixture);
    // A plain file at the folder's path makes creating the folder fail for every user, root
    // included, whom permissions would not stop.
    writeFile(folder.root.getChildFile("Music/Mervane"), "a file where the folder belongs");
    start();
    EXPECT_EQ(store->saveNewPreset("New", "", "u", values(1.0f)), juce::String());
    EXPECT_FALSE(store->setFavoritePreset(indexOf("f-3")));
    EXPECT_EQ(listed(), "Fa:[F1,F2] Fb:[F3]");
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_TRUE(log.events.empty());
}

// Every operation whose write fails (a full disk; root too, through the
// writer) reports it and changes nothing: not the file, the lists, the
// selection, the default, the undo history; no signal.
TEST_F(PresetEditing, AFailedWriteReportsFailureAndChangesNothing)
{
    startWithBothFiles();
    FailingWrites failing;
    // Set after the start, so that only the operations below meet the failing writes.
    store->writeFaults = failing.faults();
    const std::string before = readFile(userFile);
    const unsigned current = store->currentIndex, defaultIndex = store->defaultIndex;

    struct Case
    {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"save", [&] { return store->saveNewPreset("New", "", "u", values(1.0f)).isNotEmpty(); }},
        {"replace", [&] { return store->replacePreset("u-2", "U2", "n", "u", values(1.0f)); }},
        {"update", [&] { return store->updatePreset("u-2", "u", values(1.0f)); }},
        {"edit", [&] { return store->editPreset("u-2", "Renamed", "n"); }},
        {"delete", [&] { return store->deletePreset(indexOf("u-2")); }},
        {"move", [&] { return store->movePreset(indexOf("u-1"), 2); }},
        {"favourite", [&] { return store->setFavoritePreset(indexOf("u-3")); }},
    };
    int tried = 0;
    // One store serves all the cases, without a new start in between: as no case may change
    // anything, each finds the state the first one found.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(c.run()) << c.what;
        // The count runs on over the cases, so the third must bring it to 3. This proves that each
        // failure came from exactly one attempted write, and not from a check that refused the
        // operation earlier.
        EXPECT_EQ(failing.calls, ++tried) << c.what << ": the write was tried";
        EXPECT_EQ(readFile(userFile), before) << c.what;
        EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]") << c.what;
        EXPECT_EQ(store->currentIndex, current) << c.what;
        EXPECT_EQ(store->defaultIndex, defaultIndex) << c.what;
        EXPECT_EQ(undoSteps(), 0u) << c.what;
        EXPECT_TRUE(log.events.empty()) << c.what;
    }
    // The writers' lock file stays; no temporary file does.
    EXPECT_EQ(userFile.getParentDirectory().findChildFiles(juce::File::findFiles, false, ".*").size(), 1);
    EXPECT_TRUE(userFile.getSiblingFile(".MrvUserPresets.json.lock").existsAsFile());
}
} // namespace
