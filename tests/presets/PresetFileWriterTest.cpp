/*
 * Checks how presets become a file on disk: the exact text produced, where a preset lands in the
 * JSON root, and what stays on disk when a write fails or is killed. The path under test is load,
 * parse, put the preset into the root, then write; an empty optional from the write means success.
 * Each test that touches the disk works in its own TempFolder. The kill test relies on POSIX
 * processes and signals.
 */
#include "PresetTestSupport.h"

#include <PresetFileFormat.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>

using namespace presettest;
using nlohmann::json;

namespace
{
// Fills the slots with consecutive numbers, so a value stored under the wrong key shows up in a
// comparison. A first of 0 gives slot 0 the value 0 and slot 23 the value 23.
PresetValues valuesFrom(float first)
{
    PresetValues values{};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = first + float(i);
    return values;
}

TEST(PresetWriter, SerialisesWithFourSpacesKeyOrderUtf8AndCrlf)
{
    // Object keys come out sorted as byte strings, not as numbers or in input order, so "10"
    // precedes "2" and the two-byte e-acute follows "z". The escapes in the input must come out as
    // raw UTF-8, and no line break follows the last brace.
    const json root = json::parse(R"({"b": [1, 2.5], "a": {"z": null, "\u00e9": "caf\u00e9"}, "10": true, "2": {}})");
    EXPECT_EQ(serialisePresetRoot(root), "{\r\n"
                                         "    \"10\": true,\r\n"
                                         "    \"2\": {},\r\n"
                                         "    \"a\": {\r\n"
                                         "        \"z\": null,\r\n"
                                         "        \"\xc3\xa9\": \"caf\xc3\xa9\"\r\n"
                                         "    },\r\n"
                                         "    \"b\": [\r\n"
                                         "        1,\r\n"
                                         "        2.5\r\n"
                                         "    ]\r\n"
                                         "}");
}

TEST(PresetWriter, RejectsInvalidUtf8)
{
    // The byte 0xff cannot occur in UTF-8, and the JSON library's strict dump throws on it, so bad
    // text is stopped before anything could be written.
    EXPECT_THROW(serialisePresetRoot(json(std::string("\xff"))), json::type_error);
}

// The exact file a first save produces.
TEST(PresetWriter, FirstPresetInAMissingFileGetsTheUserSection)
{
    // Neither the Mervane folder nor the file is created here, so loading has to yield text that
    // still parses and the write has to make the folder itself.
    TempFolder folder;
    const juce::File user = folder.root.getChildFile("Mervane/MrvUserPresets.json");
    PresetValues values = valuesFrom(0.0f);
    // 0.1f has no exact binary form; widened to double it prints as 0.10000000149011612. -3.5 is
    // exact and prints unchanged.
    values[1] = 0.1f;
    values[2] = -3.5f;
    json root = parsePresetText(loadPresetFileText(user).bytes);
    putPresetIntoUserRoot(root, makePresetObject("Mine", "", "https://u/1", "id-1", values), "");
    ASSERT_EQ(writePresetRoot(user, root), std::nullopt);

    const std::string expected =
        "{\r\n"
        "    \"PW3X\": {\r\n"
        "        \"sections\": [\r\n"
        "            {\r\n"
        "                \"about\": \"User presets. Hooray!\\n\",\r\n"
        "                \"presets\": [\r\n"
        "                    {\r\n"
        "                        \"name\": \"Mine\",\r\n"
        "                        \"note\": \"\",\r\n"
        "                        \"url\": \"https://u/1\",\r\n"
        "                        \"uuid\": \"id-1\",\r\n"
        "                        \"values\": {\r\n"
        "                            \"0\": 0.0,\r\n"
        "                            \"1\": 0.10000000149011612,\r\n"
        "                            \"10\": 10.0,\r\n"
        "                            \"11\": 11.0,\r\n"
        "                            \"12\": 12.0,\r\n"
        "                            \"13\": 13.0,\r\n"
        "                            \"14\": 14.0,\r\n"
        "                            \"15\": 15.0,\r\n"
        "                            \"16\": 16.0,\r\n"
        "                            \"17\": 17.0,\r\n"
        "                            \"18\": 18.0,\r\n"
        "                            \"19\": 19.0,\r\n"
        "                            \"2\": -3.5,\r\n"
        "                            \"20\": 20.0,\r\n"
        "                            \"21\": 21.0,\r\n"
        "                            \"22\": 22.0,\r\n"
        "                            \"23\": 23.0,\r\n"
        "                            \"3\": 3.0,\r\n"
        "                            \"4\": 4.0,\r\n"
        "                            \"5\": 5.0,\r\n"
        "                            \"6\": 6.0,\r\n"
        "                            \"7\": 7.0,\r\n"
        "                            \"8\": 8.0,\r\n"
        "                            \"9\": 9.0\r\n"
        "                        }\r\n"
        "                    }\r\n"
        "                ],\r\n"
        "                \"section\": \"User\"\r\n"
        "            }\r\n"
        "        ]\r\n"
        "    }\r\n"
        "}";
    EXPECT_EQ(readFile(user), expected);
    EXPECT_FALSE(folder.root.getChildFile("Mervane").findChildFiles(juce::File::findFiles, false, "*temp*").size() > 0)
        << "no temporary file is left behind";
}

// One row of the placement table: a root before, the uuid to look for, and the root expected
// after.
struct PutCase
{
    const char* what;
    const char* before;
    const char* matchUuid;
    const char* after; // compact dump of the root afterwards; empty: throws
};

// The preset written is {"name": "A", "uuid": "new"} (other members left out for brevity).
const std::vector<PutCase> putCases = {
    {"null root", "null", "",
     R"({"PW3X":{"sections":[{"about":"User presets. Hooray!\n","presets":[{"name":"A","uuid":"new"}],"section":"User"}]}})"},
    {"other members stay", R"({"other":1,"PW3X":{"favorite":"f"}})", "",
     R"({"PW3X":{"favorite":"f","sections":[{"about":"User presets. Hooray!\n","presets":[{"name":"A","uuid":"new"}],"section":"User"}]},"other":1})"},
    {"same name in the first section is replaced", R"({"PW3X":{"sections":[{"presets":[{"name":"B"},{"name":"A","uuid":"old"}]}]}})", "",
     R"({"PW3X":{"sections":[{"presets":[{"name":"B"},{"name":"A","uuid":"new"}]}]}})"},
    {"same name in a later section is not touched",
     R"({"PW3X":{"sections":[{"presets":[]},{"presets":[{"name":"A","uuid":"old"}]}]}})", "",
     R"({"PW3X":{"sections":[{"presets":[{"name":"A","uuid":"new"}]},{"presets":[{"name":"A","uuid":"old"}]}]}})"},
    {"uuid match anywhere wins over the name rule",
     R"({"PW3X":{"sections":[{"presets":[{"name":"A","uuid":"x"}]},{"presets":[{"name":"C","uuid":"new"}]}]}})", "new",
     R"({"PW3X":{"sections":[{"presets":[{"name":"A","uuid":"x"}]},{"presets":[{"name":"A","uuid":"new"}]}]}})"},
    {"objects without name never match", R"({"PW3X":{"sections":[{"presets":[{"note":"n"}]}]}})", "",
     R"({"PW3X":{"sections":[{"presets":[{"note":"n"},{"name":"A","uuid":"new"}]}]}})"},
    {"empty sections get a first section", R"({"PW3X":{"sections":[]}})", "",
     R"({"PW3X":{"sections":[{"presets":[{"name":"A","uuid":"new"}]}]}})"},
    {"null presets become an array", R"({"PW3X":{"sections":[{"presets":null}]}})", "",
     R"({"PW3X":{"sections":[{"presets":[{"name":"A","uuid":"new"}]}]}})"},
    {"root an array", "[1]", "", ""},
    {"product member text", R"({"PW3X":"x"})", "", ""},
    {"presets text", R"({"PW3X":{"sections":[{"presets":"x"}]}})", "", ""},
    {"preset not an object", R"({"PW3X":{"sections":[{"presets":[3]}]}})", "", ""},
};

TEST(PresetWriter, PutsThePresetWhereTheLayoutSays)
{
    const json preset = json::parse(R"({"name": "A", "uuid": "new"})");
    for (const PutCase& c : putCases)
    {
        // Parsed afresh for each row because the put changes the root in place.
        json root = json::parse(c.before);
        if (*c.after == '\0')
        {
            // Only the throw is required; the kind of exception is left open.
            EXPECT_ANY_THROW(putPresetIntoUserRoot(root, preset, c.matchUuid)) << c.what;
            continue;
        }
        putPresetIntoUserRoot(root, preset, c.matchUuid);
        // dump() without an indent gives compact text with sorted keys, so the expected strings
        // must list "PW3X" before "other": capitals sort first.
        EXPECT_EQ(root.dump(), c.after) << c.what;
    }
}

// A write that fails leaves the old file as it was and no temporary file:
// one the writer refuses half-way (a full disk), and one whose folder cannot
// be made (a file stands where it belongs).
TEST(PresetWriter, FailedWriteLeavesTheFileAsItWas)
{
    TempFolder folder;
    const juce::File user = folder.root.getChildFile("MrvUserPresets.json");
    writeFile(user, "{\"keep\": 1}");
    FailingWrites failing;
    EXPECT_NE(writePresetRoot(user, json::object(), kMaxPresetFileBytes, failing.faults()), std::nullopt);
    // One call means the write stopped at the first refusal and did not try again.
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(readFile(user), "{\"keep\": 1}");
    // The one visible entry is the user file itself. Hidden entries are left out here and counted
    // by the next check.
    EXPECT_EQ(
        folder.root.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ(folder.root.getNumberOfChildFiles(juce::File::findFiles, ".*"), 0) << "no temporary file left";

    // The user file is used as if it were a folder, so the parent of new.json cannot be created.
    EXPECT_NE(writePresetRoot(user.getChildFile("new.json"), json::object()), std::nullopt);
    EXPECT_EQ(readFile(user), "{\"keep\": 1}");
}

// The hidden temporary files beside the user file.
std::vector<std::string> temporaryFiles(const juce::File& user)
{
    std::vector<std::string> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. rfind from position 0 is a starts-with test, so the user file itself is not
    // counted.
    for (const auto& entry : std::filesystem::directory_iterator(user.getParentDirectory().getFullPathName().toStdString(), error))
        if (entry.path().filename().string().rfind(".MrvUserPresets_temp", 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

// A writer killed in the middle of a write leaves its temporary file and the
// old file whole; the next successful write removes what it left.
TEST(PresetWriter, AWriteKilledMidwayLeavesTheOldFileAndTheNextWriteRemovesItsTemporaryFile)
{
    TempFolder folder;
    const juce::File user = folder.root.getChildFile("MrvUserPresets.json");
    json small = json::parse(R"({"PW3X": {"sections": []}})");
    ASSERT_EQ(writePresetRoot(user, small), std::nullopt);
    const std::string before = readFile(user);

    // Big enough that a write takes a while, so the kill lands inside one.
    json big = small;
    // Indexing the empty sections array at 0 adds a null element, which becomes an object when
    // "presets" is assigned.
    json& presets = big["PW3X"]["sections"][0]["presets"] = json::array();
    for (int i = 0; i < 4000; ++i)
        presets.push_back(makePresetObject("P" + juce::String(i), "", "u", "id", valuesFrom(float(i))));
    const std::string bigText = serialisePresetRoot(big);

    std::vector<std::string> left;
    // A kill may land after the temporary file has already replaced the old one, which leaves
    // nothing behind, so up to 20 tries are made. Each try starts with no leftover, so a temporary
    // file seen while waiting belongs to that try's child.
    for (int attempt = 0; attempt < 20 && left.empty(); ++attempt)
    {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0)
        {
            // The child must never leave this loop, or it would run the rest of the tests as a
            // second process.
            for (;;)
                writePresetRoot(user, big);
        }
        // Kill it as soon as a temporary file of it shows.
        for (int wait = 0; wait < 20000 && temporaryFiles(user).empty(); ++wait)
            ::usleep(100);
        ::kill(writer, SIGKILL);
        // Reaping the child ensures it has ended before the folder is examined.
        int status = 0;
        ::waitpid(writer, &status, 0);
        left = temporaryFiles(user);
        const std::string now = readFile(user);
        // The child may have finished whole writes before the kill, so the big text is as valid as
        // the small one.
        ASSERT_TRUE(now == before || now == bigText) << "the file is always one whole version";
        // Puts the small file back, since a finished write may have replaced it.
        writeFile(user, before);
    }
    // Without a leftover, the check below that none remains would prove nothing.
    ASSERT_FALSE(left.empty()) << "no kill landed inside a write";

    ASSERT_EQ(writePresetRoot(user, small), std::nullopt);
    EXPECT_TRUE(temporaryFiles(user).empty());
    EXPECT_EQ(readFile(user), before);
}

TEST(PresetWriter, NewIdentifiersAreLowerCaseVersion4Uuids)
{
    const juce::String a = createPresetIdentifier(), b = createPresetIdentifier();
    EXPECT_NE(a, b);
    // 32 hex digits and four hyphens, at indexes 8, 13, 18 and 23.
    ASSERT_EQ(a.length(), 36);
    EXPECT_TRUE(a.containsOnly("0123456789abcdef-"));
    EXPECT_EQ(a[8], '-');
    EXPECT_EQ(a[13], '-');
    EXPECT_EQ(a[14], '4');
    EXPECT_EQ(a[18], '-');
    // The top two bits of this digit are the variant, binary 10, which leaves only 8, 9, a or b.
    EXPECT_TRUE(juce::String("89ab").containsChar(a[19]));
    EXPECT_EQ(a[23], '-');
}
} // namespace
