#include "PresetTestSupport.h"

#include <PresetFileFormat.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace presettest;

using namespace std::string_literals;

namespace
{
constexpr auto notJson = PresetFileProblem::notJson;
constexpr auto wrongShape = PresetFileProblem::wrongShape;

struct ReaderCase
{
    const char* what;
    std::string text;
    std::string listed;    // describe() of the sections read
    std::string favourite; // favourites joined by ','
    PresetFileProblem problem = PresetFileProblem::none;
};

PresetLists readText(const std::string& text, BusChannels buses = {2, 2}, PresetFileStatus* status = nullptr)
{
    TempFolder folder;
    const juce::File file = folder.root.getChildFile("presets.json");
    writeFile(file, text);
    PresetLists lists;
    const PresetFileStatus read = readPresetFile(file, kFactoryPresetKind, buses, lists);
    if (status != nullptr)
        *status = read;
    return lists;
}

std::string joined(const std::vector<juce::String>& texts)
{
    std::string out;
    for (const juce::String& t : texts)
    {
        if (!out.empty())
            out += ',';
        out += t.toStdString();
    }
    return out;
}

// One preset object with the given extra members.
std::string preset(const std::string& name, const std::string& extra = "")
{
    return R"({"name": ")"s + name + "\"" + (extra.empty() ? "" : ", "s + extra) + "}";
}

std::string file(const std::string& product)
{
    return R"({"PW3X": )"s + product + "}";
}

std::string section(const std::string& title, const std::string& presets)
{
    return R"({"section": ")"s + title + R"(", "presets": [)"s + presets + "]}";
}

const std::vector<ReaderCase> readerCases = {
    {"empty text", "", "", ""},
    {"malformed JSON", R"({"PW3X": {"sections": [)", "", "", notJson},
    {"comments are not JSON", "// note\n"s + file(R"({"sections": [)"s + section("A", preset("a")) + "]}"), "", "",
     notJson},
    {"truncated in a preset", file(R"({"sections": [)"s + section("A", preset("a")) + "]}").substr(0, 50), "", "",
     notJson},
    {"junk bytes", "\x1f\x8b\x08 \xff\xfe junk", "", "", notJson},
    {"invalid UTF-8 in a name", file(R"({"sections": [)"s + section("A", preset("a\xff")) + "]}"), "", "", notJson},
    {"a number beyond double precision", file(R"({"sections": [)"s + section("A", preset("a", R"("values": {"5": 1e999})")) + "]}"),
     "", "", notJson},
    {"null root holds nothing", "null", "", ""},
    {"root is an array", "[1, 2]", "", "", wrongShape},
    {"root is a text", R"("presets")", "", "", wrongShape},
    {"no product key", R"({"XXXX": {"sections": []}})", "", ""},
    {"product member null holds nothing", R"({"PW3X": null})", "", ""},
    {"product member not an object", R"({"PW3X": [1]})", "", "", wrongShape},
    {"sections not an array", file(R"({"favorite": "f", "sections": {"A": []}})"), "", "f", wrongShape},
    {"sections null hold nothing", file(R"({"sections": null})"), "", ""},
    {"no sections", file(R"({"favorite": "f"})"), "", "f"},
    {"favourite null", file(R"({"favorite": null, "sections": [)"s + section("A", preset("a")) + "]}"), "A:[a]", ""},
    {"favourite empty array", file(R"({"favorite": [], "sections": [)"s + section("A", preset("a")) + "]}"), "A:[a]", ""},
    {"favourite empty object", file(R"({"favorite": {}, "sections": [)"s + section("A", preset("a")) + "]}"), "A:[a]", ""},
    {"favourite a number makes the file unreadable",
     file(R"({"favorite": 7, "sections": [)"s + section("A", preset("a")) + "]}"), "", "", wrongShape},
    {"sections in order", file(R"({"sections": [)"s + section("A", preset("a") + "," + preset("b")) + "," +
                               section("B", preset("c")) + "]}"),
     "A:[a,b] B:[c]", ""},
    {"null section skipped", file(R"({"sections": [null, )"s + section("A", preset("a")) + "]}"), "A:[a]", ""},
    {"non-object section ends the file",
     file(R"({"sections": [)"s + section("A", preset("a")) + R"(, 5, )"s + section("B", preset("b")) + "]}"), "A:[a]",
     "", wrongShape},
    {"section without presets or with none kept",
     file(R"({"sections": [{"section": "E"}, )"s + section("F", "") + ", " + section("A", preset("a")) + "]}"), "A:[a]",
     ""},
    {"title missing or not text",
     file(R"({"sections": [{"presets": [)"s + preset("a") + R"(]}, {"section": 3, "presets": [)"s + preset("b") + "]}]}"),
     ":[a] :[b]", ""},
    {"preset without name drops its section and the rest",
     file(R"({"sections": [)"s + section("A", preset("a")) + ", " +
          section("B", preset("b") + R"(, {"note": "x"})") + ", " + section("C", preset("c")) + "]}"),
     "A:[a]", "", wrongShape},
    {"name not text", file(R"({"sections": [)"s + section("A", R"({"name": 1})") + "]}"), "", "", wrongShape},
    {"name is read before the channel filter",
     file(R"({"sections": [)"s + section("A", preset("a")) + "," + section("B", R"({"channels": [[1,1]]})") + "]}"),
     "A:[a]", "", wrongShape},
    {"presets not an array ends the file",
     file(R"({"sections": [)"s + section("A", preset("a")) + R"(, {"presets": {"p": {"name": "b"}}}]})"), "A:[a]", "",
     wrongShape},
    {"preset not an object", file(R"({"sections": [)"s + section("A", preset("a") + ", 4") + "]}"), "", "", wrongShape},
    {"note null", file(R"({"sections": [)"s + section("A", preset("a", R"("note": null)")) + "]}"), "A:[a]", ""},
    {"note a number ends the file", file(R"({"sections": [)"s + section("A", preset("a", R"("note": 5)")) + "]}"), "", "",
     wrongShape},
    {"uuid null ends the file", file(R"({"sections": [)"s + section("A", preset("a", R"("uuid": null)")) + "]}"), "", "",
     wrongShape},
    {"channels not matching", file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [[1,1]])") + "," + preset("b")) + "]}"),
     "A:[b]", ""},
    {"channels, one matching", file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [[2,2],[1,1]])")) + "]}"),
     "A:[a]", ""},
    {"channels empty or null",
     file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [])") + "," + preset("b", R"("channels": null)")) + "]}"),
     "A:[a,b]", ""},
    {"channels as booleans and truncated numbers",
     file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [[true, 2.9]])") + "," +
                                                   preset("b", R"("channels": [[2.5, 2]])")) + "]}"),
     "A:[b]", ""},
    {"channels of other lengths ignored",
     file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [[1,1,1], 3, "x"])")) + "]}"), "A:[a]", ""},
    {"channel pair of text ends the file",
     file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [["2","2"]])")) + "]}"), "", "", wrongShape},
    {"channel pair as an object ends the file",
     file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [{"i": 2, "o": 2}])")) + "]}"), "", "",
     wrongShape},
    {"all presets filtered drops the section",
     file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [[1,2]])")) + "," + section("B", preset("b")) + "]}"),
     "B:[b]", ""},
};

class PresetReader : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(PresetReader, ReadsWhatTheLayoutAllows)
{
    const ReaderCase& c = GetParam();
    PresetFileStatus status;
    const PresetLists lists = readText(c.text, {2, 2}, &status);
    EXPECT_EQ(describe(lists.sections, lists.presets), c.listed);
    EXPECT_EQ(joined(lists.favourites), c.favourite);
    EXPECT_EQ(status.problem, c.problem);
    EXPECT_EQ(status.readable(), status.detail.empty()) << status.detail;
}

INSTANTIATE_TEST_SUITE_P(Files, PresetReader, ::testing::ValuesIn(readerCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum((unsigned char) *p) ? *p : '_';
                             return name;
                         });

TEST(PresetReaderFiles, MissingFileAddsNothing)
{
    TempFolder folder;
    PresetLists lists;
    readPresetFile(folder.root.getChildFile("none.json"), kUserPresetKind, {2, 2}, lists);
    EXPECT_TRUE(lists.sections.empty());
    EXPECT_TRUE(lists.presets.empty());
}

// Files are read only up to a limit; beyond it they count as unreadable and
// are not read at all (a sparse file of the product's limit plus one byte
// would otherwise parse as zeros and fail as JSON).
TEST(PresetReaderFiles, AFileBeyondTheLimitIsNotRead)
{
    TempFolder folder;
    const juce::File small = folder.root.getChildFile("small.json");
    const std::string text = file(R"({"sections": [)"s + section("A", preset("a")) + "]}");
    writeFile(small, text);
    struct Case
    {
        size_t limit;
        std::string listed;
        PresetFileProblem problem;
    };
    for (const Case& c : {Case{text.size(), "A:[a]", PresetFileProblem::none},
                          Case{text.size() - 1, "", PresetFileProblem::tooLarge}})
    {
        PresetLists lists;
        EXPECT_EQ(readPresetFile(small, kUserPresetKind, {2, 2}, lists, c.limit).problem, c.problem) << c.limit;
        EXPECT_EQ(describe(lists.sections, lists.presets), c.listed) << c.limit;
    }

    const juce::File large = folder.root.getChildFile("large.json");
    writeFile(large, "");
    ASSERT_EQ(::truncate(large.getFullPathName().toRawUTF8(), off_t(kMaxPresetFileBytes + 1)), 0);
    PresetLists lists;
    const PresetFileStatus status = readPresetFile(large, kUserPresetKind, {2, 2}, lists);
    EXPECT_EQ(status.problem, PresetFileProblem::tooLarge);
    EXPECT_EQ(presetFileProblemText(status), "larger than 64 MB");
    EXPECT_EQ(kMaxPresetFileBytes, size_t(64) << 20);
}

TEST(PresetReaderFiles, AFolderWhereTheFileBelongsCannotBeOpened)
{
    TempFolder folder;
    const juce::File where = folder.root.getChildFile("presets.json");
    ASSERT_TRUE(where.createDirectory());
    PresetLists lists;
    const PresetFileStatus status = readPresetFile(where, kUserPresetKind, {2, 2}, lists);
    EXPECT_EQ(status.problem, PresetFileProblem::cannotOpen);
    EXPECT_EQ(presetFileProblemText(status), "could not be opened");
}

TEST(PresetReaderFiles, RecordsCarryTextsSectionIndexAndKind)
{
    TempFolder folder;
    const juce::File first = folder.root.getChildFile("a.json"), second = folder.root.getChildFile("b.json");
    writeFile(first, file(R"({"sections": [)"s + section("U", preset("u", R"("note": "n", "uuid": "id-1")")) + "]}"));
    writeFile(second, file(R"({"sections": [)"s + section("F", preset("f")) + "," +
                           section("G", preset("g", R"("note": "caf\u00e9")")) + "]}"));
    PresetLists lists;
    readPresetFile(first, kUserPresetKind, {2, 2}, lists);
    readPresetFile(second, kFactoryPresetKind, {2, 2}, lists);

    ASSERT_EQ(lists.presets.size(), 3u);
    EXPECT_EQ(lists.presets[0].note, "n");
    EXPECT_EQ(lists.presets[0].uuid, "id-1");
    EXPECT_EQ(lists.presets[0].kind, kUserPresetKind);
    EXPECT_EQ(lists.presets[1].uuid, "");
    EXPECT_EQ(lists.presets[1].sectionIndex, 1);
    EXPECT_EQ(lists.presets[2].sectionIndex, 2);
    EXPECT_EQ(lists.presets[2].note, juce::String(juce::CharPointer_UTF8("caf\xc3\xa9")));
    ASSERT_EQ(lists.sections.size(), 3u);
    EXPECT_EQ(lists.sections[2].firstPreset, 2);
    EXPECT_EQ(lists.sections[2].presetCount, 1);
    EXPECT_EQ(lists.sections[2].endPreset, 3);
    EXPECT_EQ(lists.sections[1].kind, kFactoryPresetKind);
}

// Values are stored normalised; only JSON numbers count, and a value without
// a finite normalised image is limited to the range first.
TEST(PresetReaderValues, NumbersAreStoredNormalisedOthersAreAbsent)
{
    const PresetLists lists = readText(file(R"({"sections": [)"s + section("A", preset("a", R"("values": {
        "5": 3, "7": 5000, "19": true, "4": "200", "6": null, "8": [1], "9": {}, "x": 1, "07": 2,
        "2": 5, "11": 0, "3": -1e39, "13": 250, "15": 1e39})")) + "]}"));
    ASSERT_EQ(lists.presets.size(), 1u);
    const auto& v = lists.presets[0].values;
    ASSERT_EQ(v.size(), 24u);

    EXPECT_FLOAT_EQ(v[5].get(), convertToNormalised(5, 3.0f));
    EXPECT_FLOAT_EQ(v[7].get(), convertToNormalised(7, 5000.0f));
    EXPECT_FLOAT_EQ(v[2].get(), convertToNormalised(2, 5.0f)) << "below the range, clamped only when applied";
    EXPECT_LT(v[2].get(), 0.0f);
    EXPECT_FLOAT_EQ(v[13].get(), 1.75f) << "above the range, kept";
    EXPECT_FLOAT_EQ(v[11].get(), 0.0f) << "0 Hz has no finite image: limited to the minimum";
    EXPECT_TRUE(std::isfinite(v[3].get())) << "beyond single precision: limited, never infinite";
    EXPECT_FLOAT_EQ(v[15].get(), convertToNormalised(15, 12.0f)) << "no finite image: limited to the maximum";

    for (int i : {0, 1, 4, 6, 8, 9, 10, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_FALSE(v[size_t(i)].valid) << "parameter " << i;
}

TEST(PresetReaderValues, ValuesThatAreNotAnObjectLeaveAllOut)
{
    const PresetLists lists = readText(file(R"({"sections": [)"s + section("A", preset("a", R"("values": [1, 2])")) + "]}"));
    ASSERT_EQ(lists.presets.size(), 1u);
    for (const auto& value : lists.presets[0].values)
        EXPECT_FALSE(value.valid);
}

TEST(PresetReaderMigration, LegacyMemberIsCopiedToTheProductKeyAndWrittenBack)
{
    TempFolder folder;
    const juce::File legacy = folder.root.getChildFile("legacy.json");
    writeFile(legacy, R"({"0417": {"favorite": "x", "sections": [{"section": "Old", "presets": [{"name": "p"}]}]}, "keep": 1})");

    PresetLists lists;
    readPresetFile(legacy, kUserPresetKind, {2, 2}, lists);
    EXPECT_EQ(describe(lists.sections, lists.presets), "Old:[p]");
    EXPECT_EQ(joined(lists.favourites), "x");

    const std::string written = readFile(legacy);
    const auto root = nlohmann::json::parse(written);
    EXPECT_EQ(root["PW3X"], root["0417"]);
    EXPECT_EQ(root["keep"], 1);
    EXPECT_EQ(written, serialisePresetRoot(root)) << "4-space indent, key order, CRLF";
    EXPECT_NE(written.find("\r\n    \"0417\": {\r\n        \"favorite\""), std::string::npos);
}

TEST(PresetReaderMigration, AnUnreadableLegacyMemberIsNotWrittenBack)
{
    TempFolder folder;
    const juce::File legacy = folder.root.getChildFile("legacy.json");
    const std::string text = R"({"0417": {"sections": [{"section": "Old", "presets": [{"name": "p"}, 5]}]}})";
    writeFile(legacy, text);
    PresetLists lists;
    EXPECT_EQ(readPresetFile(legacy, kUserPresetKind, {2, 2}, lists).problem, PresetFileProblem::wrongShape);
    EXPECT_EQ(readFile(legacy), text);
}

TEST(PresetReaderMigration, ReadOnlyFileStillListsTheMigratedPresets)
{
    TempFolder folder;
    const juce::File legacy = folder.root.getChildFile("legacy.json");
    const std::string text = R"({"0417": {"sections": [{"section": "Old", "presets": [{"name": "p"}]}]}})";
    writeFile(legacy, text);
    const UnwritableFolder locked(folder.root);
    if (!locked.active())
        GTEST_SKIP() << "this file system cannot make a folder unwritable";

    PresetLists lists;
    readPresetFile(legacy, kFactoryPresetKind, {2, 2}, lists);
    EXPECT_EQ(describe(lists.sections, lists.presets), "Old:[p]");
    EXPECT_EQ(readFile(legacy), text);
}

TEST(PresetReaderMigration, ProductKeyPresentLeavesTheFileAlone)
{
    TempFolder folder;
    const juce::File both = folder.root.getChildFile("both.json");
    const std::string text = R"({"0417": {"sections": [{"presets": [{"name": "old"}]}]}, "PW3X": {"sections": [{"presets": [{"name": "new"}]}]}})";
    writeFile(both, text);
    PresetLists lists;
    readPresetFile(both, kUserPresetKind, {2, 2}, lists);
    EXPECT_EQ(describe(lists.sections, lists.presets), ":[new]");
    EXPECT_EQ(readFile(both), text);
}
} // namespace
