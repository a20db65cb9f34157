/*
 * Checks what reading a preset file's text yields: the sections, presets and favourites listed,
 * the fault reported, and what is left on disk afterwards. Small helpers paste JSON together as
 * plain text, so that broken input can be built as easily as good input. That text goes into a
 * temporary file, is read back through the file reader, and the lists are compared in a compact
 * form such as "A:[a,b] B:[c]". One table of cases serves twice, first against expected results
 * and later to hold the text reader and the document reader to the same answers. The migration
 * tests also read the file again, because reading a file with only the legacy member rewrites it.
 */
#include "PresetTestSupport.h"

#include <PresetFileFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace presettest;

using namespace std::string_literals;

namespace
{
constexpr auto notJson = PresetFileProblem::notJson;
constexpr auto wrongShape = PresetFileProblem::wrongShape;

// One text and what reading it must give. A row that names no problem expects a readable file.
struct ReaderCase
{
    const char* what;
    std::string text;
    std::string listed;    // describe() of the sections read
    std::string favourite; // favourites joined by ','
    PresetFileProblem problem = PresetFileProblem::none;
};

// Reads the text through a file of its own, so each call starts from empty lists and no earlier
// reading shows in the result. The records carry the factory kind, which anything compared with
// them must use too. The status is handed out only when the caller passes a place for it.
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

// Joins without a leading or trailing comma. No favourites and a single empty favourite both give
// an empty text, so the two look alike here.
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
    // The name goes between the quotes without escaping, which is how a name ending in the byte
    // 0xff reaches the file as invalid UTF-8. The extra text must be whole members without a
    // leading comma: "a" with "note": null gives {"name": "a", "note": null}.
    return R"({"name": ")"s + name + "\"" + (extra.empty() ? "" : ", "s + extra) + "}";
}

// The argument becomes the product member's value as it stands and need not be an object that
// reads.
std::string file(const std::string& product)
{
    return R"({"PW3X": )"s + product + "}";
}

// The presets are the bare inside of the array, so a caller can put in entries that are no
// presets, such as a trailing ", 4", or leave it empty for a section that lists none.
std::string section(const std::string& title, const std::string& presets)
{
    return R"({"section": ")"s + title + R"(", "presets": [)"s + presets + "]}";
}

// The rows follow a few rules. Text that is not JSON lists nothing, while an entry of the wrong
// type keeps the sections finished before it and drops its own section and those after. The
// favourite is judged before the sections: a number there leaves nothing listed, yet a good
// favourite survives a fault in the sections. Channel pairs are matched against 2 in and 2 out
// after truncation, so [2.5, 2] counts as 2,2 and matches, while [true, 2.9] counts as 1,2 and
// does not.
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

// Reads each row with two channels in and out, the layout the channel rows are written for. Lists
// and fault are both checked, since a faulty file can still list the sections before the fault.
TEST_P(PresetReader, ReadsWhatTheLayoutAllows)
{
    const ReaderCase& c = GetParam();
    PresetFileStatus status;
    const PresetLists lists = readText(c.text, {2, 2}, &status);
    EXPECT_EQ(describe(lists.sections, lists.presets), c.listed);
    EXPECT_EQ(joined(lists.favourites), c.favourite);
    EXPECT_EQ(status.problem, c.problem);
    // Ties the two together: a fault must come with a detail saying where it is, and a readable
    // file must have none.
    EXPECT_EQ(status.readable(), status.detail.empty()) << status.detail;
}

INSTANTIATE_TEST_SUITE_P(Files, PresetReader, ::testing::ValuesIn(readerCases),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique. Other characters become underscores,
                             // so "no sections" runs as no_sections, and two rows that differ only
                             // in punctuation would clash. The cast matters because isalnum is
                             // undefined for negative char values.
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum((unsigned char) *p) ? *p : '_';
                             return name;
                         });

// The file is never created. A user without saved presets is an ordinary case, so the lists must
// come back untouched.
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
    // The limit is inclusive: a file of exactly that many bytes is read, and with a limit one byte
    // smaller the same file is refused and lists nothing.
    for (const Case& c : {Case{text.size(), "A:[a]", PresetFileProblem::none},
                          Case{text.size() - 1, "", PresetFileProblem::tooLarge}})
    {
        PresetLists lists;
        EXPECT_EQ(readPresetFile(small, kUserPresetKind, {2, 2}, lists, c.limit).problem, c.problem) << c.limit;
        EXPECT_EQ(describe(lists.sections, lists.presets), c.listed) << c.limit;
    }

    const juce::File large = folder.root.getChildFile("large.json");
    writeFile(large, "");
    // Extends the empty file to 67108865 bytes without writing them, which keeps the test quick.
    // It is asserted because an empty file reads without a fault, and the checks below would then
    // fail for a misleading reason.
    ASSERT_EQ(::truncate(large.getFullPathName().toRawUTF8(), off_t(kMaxPresetFileBytes + 1)), 0);
    PresetLists lists;
    const PresetFileStatus status = readPresetFile(large, kUserPresetKind, {2, 2}, lists);
    EXPECT_EQ(status.problem, PresetFileProblem::tooLarge);
    EXPECT_EQ(presetFileProblemText(status), "larger than 64 MB");
    // Holds the number in the message above to the constant: 64 times 1048576 is 67108864 bytes.
    // Whoever changes the limit has to change the text with it.
    EXPECT_EQ(kMaxPresetFileBytes, size_t(64) << 20);
}

// Something is there but cannot be read as a file, which must be reported, unlike a missing file,
// whose reading simply adds nothing.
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

// Reads two files into the same lists. The second reading appends, so its section numbers and
// preset positions go on from the first: U is section 0, F is 1 and G is 2.
TEST(PresetReaderFiles, RecordsCarryTextsSectionIndexAndKind)
{
    TempFolder folder;
    const juce::File first = folder.root.getChildFile("a.json"), second = folder.root.getChildFile("b.json");
    writeFile(first, file(R"({"sections": [)"s + section("U", preset("u", R"("note": "n", "uuid": "id-1")")) + "]}"));
    // In the raw string the backslash stays in the file, so the reader has to decode the JSON
    // escape itself. The check further down expects the two UTF-8 bytes c3 a9 for it.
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
    // The expected text goes through CharPointer_UTF8 because a juce::String made from a plain
    // char pointer is meant for ASCII only.
    EXPECT_EQ(lists.presets[2].note, juce::String(juce::CharPointer_UTF8("caf\xc3\xa9")));
    ASSERT_EQ(lists.sections.size(), 3u);
    // A section covers the presets from firstPreset up to but not including endPreset. G comes
    // after u and f, so it starts at 2, holds 1 and ends at 3. These positions count through the
    // whole list, not within one file.
    EXPECT_EQ(lists.sections[2].firstPreset, 2);
    EXPECT_EQ(lists.sections[2].presetCount, 1);
    EXPECT_EQ(lists.sections[2].endPreset, 3);
    EXPECT_EQ(lists.sections[1].kind, kFactoryPresetKind);
}

// Values are stored normalised; only JSON numbers count, and a value without
// a finite normalised image is limited to the range first.
TEST(PresetReaderValues, NumbersAreStoredNormalisedOthersAreAbsent)
{
    // Mixes good numbers with entries that must not count: a boolean, a text, null, an array, an
    // object, a key that is no number, and "07", which must not pass for parameter 7 although it
    // comes after the real "7". The numbers 1e39 and -1e39 are valid doubles but lie beyond what a
    // float can hold.
    const PresetLists lists = readText(file(R"({"sections": [)"s + section("A", preset("a", R"("values": {
        "5": 3, "7": 5000, "19": true, "4": "200", "6": null, "8": [1], "9": {}, "x": 1, "07": 2,
        "2": 5, "11": 0, "3": -1e39, "13": 250, "15": 1e39})")) + "]}"));
    ASSERT_EQ(lists.presets.size(), 1u);
    const auto& v = lists.presets[0].values;
    ASSERT_EQ(v.size(), 24u);

    EXPECT_FLOAT_EQ(v[5].get(), convertToNormalised(5, 3.0f));
    EXPECT_FLOAT_EQ(v[7].get(), convertToNormalised(7, 5000.0f));
    EXPECT_FLOAT_EQ(v[2].get(), convertToNormalised(2, 5.0f)) << "below the range, clamped only when applied";
    // The comparison above would also hold if the conversion itself clamped to 0. This shows that
    // the stored value really lies below the normalised range.
    EXPECT_LT(v[2].get(), 0.0f);
    EXPECT_FLOAT_EQ(v[13].get(), 1.75f) << "above the range, kept";
    EXPECT_FLOAT_EQ(v[11].get(), 0.0f) << "0 Hz has no finite image: limited to the minimum";
    EXPECT_TRUE(std::isfinite(v[3].get())) << "beyond single precision: limited, never infinite";
    EXPECT_FLOAT_EQ(v[15].get(), convertToNormalised(15, 12.0f)) << "no finite image: limited to the maximum";

    // The seven parameters checked above and these seventeen make up the 24. Of these, 4, 6, 8, 9
    // and 19 stand in the file with something other than a number, and the others are not given at
    // all.
    for (int i : {0, 1, 4, 6, 8, 9, 10, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_FALSE(v[size_t(i)].valid) << "parameter " << i;
}

// An array in place of the values object is no fault of the file: the preset is still listed, with
// each of its values absent.
TEST(PresetReaderValues, ValuesThatAreNotAnObjectLeaveAllOut)
{
    const PresetLists lists = readText(file(R"({"sections": [)"s + section("A", preset("a", R"("values": [1, 2])")) + "]}"));
    ASSERT_EQ(lists.presets.size(), 1u);
    for (const auto& value : lists.presets[0].values)
        EXPECT_FALSE(value.valid);
}

// Values that are not numbers are left out of their presets, and the file
// still reads; the status counts them, in the presets listed only, and says
// where the first is, for the diagnostics report.
TEST(PresetReaderValues, ValuesThatAreNotNumbersAreCountedWhereTheyAreLeftOut)
{
    PresetFileStatus status;
    // Four values are left out: 7 and 19 of a, the array of b, which counts once as a whole, and 4
    // of c. The preset "mono" is dropped by its channel filter for a 2,2 layout, so its text value
    // must not be counted.
    const PresetLists lists = readText(
        file(R"({"sections": [)"s + section("A", preset("a", R"("values": {"5": 1, "7": "3 dB", "19": true})")) + ","
             + section("B", preset("b", R"("values": [1, 2])") + "," + preset("c", R"("values": {"4": null, "6": 2})")
                                + "," + preset("mono", R"("channels": [[1, 1]], "values": {"5": "x"})"))
             + "]}"),
        {2, 2}, &status);
    EXPECT_TRUE(status.readable());
    EXPECT_TRUE(status.detail.empty());
    EXPECT_EQ(describe(lists.sections, lists.presets), "A:[a] B:[b,c]");
    EXPECT_EQ(status.valuesLeftOut, 4) << "7 and 19 of a, b's values, 4 of c; none of the preset filtered out";
    // Sections and presets are counted from 1 in this text, while the value is named by its key in
    // the file.
    EXPECT_EQ(status.firstValueLeftOut, "section 1, preset 1, value 7");
    EXPECT_TRUE(lists.presets[0].values[5].valid);
    EXPECT_FALSE(lists.presets[0].values[7].valid);
    // Index 2 is c, the third preset listed across both sections. Its good value 6 stays although
    // its value 4 was left out.
    EXPECT_TRUE(lists.presets[2].values[6].valid);

    // A section dropped by a fault tells no values of its own.
    const PresetLists dropped = readText(file(R"({"sections": [)"s + section("A", preset("a")) + ","
                                              + section("B", preset("b", R"("values": {"5": "x"})") + ", 4") + "]}"),
                                         {2, 2}, &status);
    // The 4 after b ends section B, so b is not listed and its text value is not counted either.
    // Only A, which left nothing out, remains.
    EXPECT_EQ(describe(dropped.sections, dropped.presets), "A:[a]");
    EXPECT_EQ(status.valuesLeftOut, 0);
}

// A file that cannot be read says where, in the reader's own words: a line
// and column for text that is not JSON, the entry for one of the wrong
// type. Never the parser's message, which quotes the file's bytes.
TEST(PresetReaderFaults, SayWhereInTheReadersOwnWords)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string detail;
    };
    // Lines and columns count from 1, and columns count bytes. In the UTF-8 case the product key
    // takes 9 characters, the sections key 14, the section up to its presets 29, and the preset up
    // to its name 10; the "a" is then column 63 and the bad byte 64. Sections are numbered by
    // their place in the file, so a skipped null still counts: in [null, 5] the fault is in
    // section 2.
    const Case cases[] = {
        {"control bytes", "\x1b[2J\x01\x02 junk", "line 1, column 1"},
        {"broken on line 3", "{\"PW3X\": {\n  \"sections\": [\n    {\"section\": \x07}]}}", "line 3, column 17"},
        {"invalid UTF-8", file(R"({"sections": [)"s + section("A", preset("a\xff")) + "]}"), "line 1, column 64"},
        {"root not an object", "[1]", "the file is not a JSON object"},
        {"product member not an object", R"({"PW3X": 1})", "the member \"PW3X\" is not an object"},
        {"favourite a number", file(R"({"favorite": 7})"), "\"favorite\" is not a text"},
        {"sections not an array", file(R"({"sections": {}})"), "\"sections\" is not an array"},
        {"a section not an object", file(R"({"sections": [null, 5]})"), "section 2 is not an object"},
        {"presets not an array", file(R"({"sections": [{"presets": "a"}]})"), "section 1: \"presets\" is not an array"},
        {"a preset not an object", file(R"({"sections": [)"s + section("A", preset("a") + ", []") + "]}"),
         "section 1, preset 2 is not an object"},
        {"a preset without a name", file(R"({"sections": [)"s + section("A", R"({"note": "n"})") + "]}"),
         "section 1, preset 1 has no \"name\""},
        {"a note of the wrong type",
         file(R"({"sections": [)"s + section("A", preset("a")) + ","
              + section("B", preset("b") + "," + preset("c", R"("note": 5)")) + "]}"),
         "section 2, preset 2: \"note\" is not a text"},
        {"a channel pair of texts",
         file(R"({"sections": [)"s + section("A", preset("a", R"("channels": [["2", "2"]])")) + "]}"),
         "section 1, preset 1: a \"channels\" pair holds something other than numbers"},
    };
    for (const Case& c : cases)
    {
        PresetFileStatus status;
        readText(c.text, {2, 2}, &status);
        EXPECT_FALSE(status.readable()) << c.what;
        EXPECT_EQ(status.detail, c.detail) << c.what;
    }
}

// What the reader of a file's text makes of it is exactly what the reader of
// the parsed document makes of it (the writers' check and the migration use
// that one): lists, favourites, fault and values left out. Over the cases
// above, the product's factory file, the fuzzing corpus and members given
// twice, where the last one counts.
TEST(PresetReaderAgreement, TheTextAndTheDocumentReadAlike)
{
    std::vector<std::string> texts;
    for (const ReaderCase& c : readerCases)
        texts.push_back(c.text);
    // Without an error code argument the iterator throws when the corpus folder is missing, so the
    // test fails rather than passing over fewer texts.
    for (const auto& entry : std::filesystem::directory_iterator(MRV_PRESET_CORPUS))
        texts.push_back(readFile(juce::File(juce::String(entry.path().string()))));
    texts.push_back(readFile(juce::File(MRV_FACTORY_PRESETS)));
    // Members given twice, several with a faulty first value and a good last one. The parsed
    // document keeps only the last, so a reader going through the text must also forget what the
    // first one caused: "favorite": 5 followed by "x" is no fault, and "5": "x" followed by 2
    // leaves no value out.
    for (const std::string& twice : {
             R"({"PW3X": {"sections": [)"s + section("A", preset("a")) + R"(]}, "PW3X": {"sections": [)"
                 + section("B", preset("b")) + "]}}",
             file(R"({"favorite": 5, "favorite": "x", "sections": [5], "sections": [)"s + section("A", preset("a"))
                  + "]}"),
             file(R"({"sections": [{"presets": [5], "section": "A", "presets": [)"s + preset("a")
                  + R"(], "section": 3}]})"),
             file(R"({"sections": [{"section": "A", "presets": [)"s + preset("a", R"("values": {"5": "x", "5": 2})")
                  + "]}]}"),
             file(R"({"sections": [{"section": "A", "presets": [)"s + preset("a")
                  + R"(]}, {"presets": [{"name": 1}], "presets": null}]})"),
             R"({"0417": {"sections": [5]}, "0417": {"sections": [)"s + section("L", preset("l")) + "]}}",
             R"({"0417": {"sections": [)"s + section("L", preset("l")) + R"(]}, "PW3X": null})",
         })
        texts.push_back(twice);

    // Numbers are compared exactly, without a tolerance, since both readers should reach them by
    // the same conversion. What an absent value holds is ignored, because it has no meaning.
    const auto sameValues = [](const PresetRecord& a, const PresetRecord& b) {
        for (size_t i = 0; i < a.values.size(); ++i)
            if (a.values[i].valid != b.values[i].valid || (a.values[i].valid && a.values[i].value != b.values[i].value))
                return false;
        return a.values.size() == b.values.size();
    };
    for (const std::string& text : texts)
    {
        // Names the text in a failure by its first 200 bytes, which keeps messages short for the
        // large files. An empty text gives an empty trace.
        SCOPED_TRACE(text.substr(0, 200));
        PresetFileStatus fromText;
        const PresetLists read = readText(text, {2, 2}, &fromText);
        nlohmann::json root;
        try
        {
            root = parsePresetText(text);
        }
        catch (const nlohmann::json::exception&)
        {
            // With no document to compare, the text reader must have refused the text as well.
            // Empty text reads without a fault, so it has to get through the parser without an
            // exception or this check fails.
            EXPECT_EQ(fromText.problem, notJson);
            continue;
        }
        PresetLists parsed;
        // Uses the same kind and channel layout as readText, so that both readers filter the same
        // presets.
        const PresetFileStatus fromRoot = readPresetRoot(root, kFactoryPresetKind, {2, 2}, parsed);
        EXPECT_EQ(fromText.problem, fromRoot.problem);
        EXPECT_EQ(fromText.detail, fromRoot.detail);
        EXPECT_EQ(fromText.valuesLeftOut, fromRoot.valuesLeftOut);
        EXPECT_EQ(fromText.firstValueLeftOut, fromRoot.firstValueLeftOut);
        EXPECT_EQ(describe(read.sections, read.presets), describe(parsed.sections, parsed.presets));
        EXPECT_EQ(joined(read.favourites), joined(parsed.favourites));
        // Asserted rather than expected, because the loop below indexes both lists by the size of
        // the first.
        ASSERT_EQ(read.presets.size(), parsed.presets.size());
        for (size_t i = 0; i < read.presets.size(); ++i)
        {
            EXPECT_EQ(read.presets[i].sectionIndex, parsed.presets[i].sectionIndex);
            EXPECT_EQ(read.presets[i].note, parsed.presets[i].note);
            EXPECT_EQ(read.presets[i].uuid, parsed.presets[i].uuid);
            EXPECT_TRUE(sameValues(read.presets[i], parsed.presets[i])) << i;
        }
    }
}

// Reading alone triggers the rewrite; there is no separate call for it. The legacy member is
// copied, not moved, so the file afterwards holds both keys with equal content, and members the
// reader does not know, such as "keep", survive.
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
    // Looks for the literal line ends and indentation, since the comparison above only shows that
    // the file agrees with the serialiser, whatever layout that produces.
    EXPECT_NE(written.find("\r\n    \"0417\": {\r\n        \"favorite\""), std::string::npos);
}

// The 5 among the presets is a fault, and a faulty legacy member must not be copied to the new
// key. The file keeps its exact bytes, so nothing in it is lost.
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
    // The refusal comes from injected faults, not from the file's mode, so it does not depend on
    // which user runs the test.
    FailingWrites failing;

    PresetLists lists;
    readPresetFile(legacy, kFactoryPresetKind, {2, 2}, lists, kMaxPresetFileBytes, failing.faults());
    // The one call shows that the write back was really attempted. Its failure costs neither the
    // lists, which come from what was read, nor the old content of the file.
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(describe(lists.sections, lists.presets), "Old:[p]");
    EXPECT_EQ(readFile(legacy), text);
}

// The legacy member counts only when the product key is absent. With both present the product's
// presets are listed and the file is not rewritten, so a file migrated earlier is not overwritten
// with its old presets at the next reading.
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
