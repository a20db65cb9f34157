// A change of the user presets file made in place on its text against the
// same change made on the parsed document and written whole: on a file the
// product's writer wrote, both give the same bytes, and the lists the change
// hands back are what the changed text reads. On any other file the text
// change keeps every byte it does not touch. And the shapes a change in place
// refuses, which go through the document instead.
#include "PresetTestSupport.h"

#include <PresetFileChange.h>
#include <PresetTextReader.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace presettest;
using nlohmann::json;
using Kind = PresetFileChange::Kind;
using Result = PresetFileChangeResult;

namespace
{
// Presets in several sections, one identifier in two of them, a null
// section, an empty one and one without presets, members the store does not
// own at every level.
const char* const library = R"({"other": [1], "PW3X": {"favorite": "a-2", "sections": [
    {"section": "User", "about": "x", "presets": [
        {"name": "A1", "uuid": "a-1", "note": "n", "values": {"5": 1}},
        {"name": "A2", "uuid": "a-2", "url": "u2", "values": {"5": 2}},
        {"name": "A3", "uuid": "a-3", "extra": {"kept": true}, "values": {}}]},
    null,
    {"section": "Empty", "presets": []},
    {"section": "Later", "presets": [
        {"name": "B1", "uuid": "b-1", "values": {"7": 2000}},
        {"name": "A1", "uuid": "b-2"},
        {"name": "Twice", "uuid": "a-2", "note": "again"}]},
    {"section": "No presets"}]}})";

// No favourite yet, a product member before "favorite" and one after, and an
// empty first section.
const char* const fresh = R"({"PW3X": {"about": 1, "sections": [
    {"section": "User", "presets": []},
    {"section": "Later", "presets": [{"name": "B1", "uuid": "b-1"}]}], "zz": 2}})";

// Presets without an identifier, and one whose identifier is empty: no
// change ever names them.
const char* const unnamed = R"({"PW3X": {"sections": [{"section": "User", "presets": [
    {"name": "No id"}, {"name": "Empty id", "uuid": ""}]}]}})";

// One identifier in runs at the start, the end and over a whole section.
const char* const runs = R"({"PW3X": {"sections": [
    {"section": "User", "presets": [{"name": "D1", "uuid": "d-1"}, {"name": "D2", "uuid": "d-1"},
        {"name": "K", "uuid": "k-1"}, {"name": "D3", "uuid": "d-1"}, {"name": "D4", "uuid": "d-1"}]},
    {"section": "All", "presets": [{"name": "D5", "uuid": "d-1"}, {"name": "D6", "uuid": "d-1"}]}]}})";

PresetValues someValues()
{
    PresetValues v{};
    for (int i = 0; i < 24; ++i)
        v[size_t(i)] = snapParameterValue(i, parameterSpec(i).defaultValue);
    v[5] = -4.5f;
    return v;
}

PresetFileChange changeOf(Kind kind, const char* identifier, const char* name = "", unsigned position = 0)
{
    PresetFileChange change;
    change.kind = kind;
    change.identifier = identifier;
    change.name = name;
    change.note = "a note";
    change.url = "https://u";
    change.values = someValues();
    change.position = position;
    return change;
}

PresetFileChange factoryFavourite()
{
    PresetFileChange change = changeOf(Kind::favourite, "f-9");
    change.factoryPreset = true;
    return change;
}

// Everything a reading lists, values included.
std::string everything(const PresetLists& lists)
{
    std::ostringstream text;
    text << describe(lists.sections, lists.presets) << " |";
    for (const PresetRecord& p : lists.presets)
    {
        text << ' ' << p.uuid << '(' << p.note << ')' << p.sectionIndex;
        for (const auto& v : p.values)
            if (v.valid)
                text << ',' << v.value;
            else
                text << ",-";
    }
    for (const juce::String& f : lists.favourites)
        text << " favourite " << f;
    return text.str();
}

PresetLists readingOf(const std::string& text)
{
    PresetLists lists;
    EXPECT_TRUE(readPresetText(text, kUserPresetKind, {2, 2}, lists).status.readable());
    return lists;
}

bool knowsAllBut(const juce::String& identifier, const char* unknown) { return identifier != unknown; }

struct Case
{
    const char* what;
    const char* file;
    PresetFileChange change;
    Result result; // of the change in place; on the document, remove and move with nothing to do give made
};

const Case cases[] = {
    {"save a new name", library, changeOf(Kind::save, "new-1", "New"), Result::made},
    {"save into an empty first section", fresh, changeOf(Kind::save, "new-1", "New"), Result::made},
    {"save over a name of the first section", library, changeOf(Kind::save, "new-1", "A2"), Result::made},
    {"save a name only a later section holds", library, changeOf(Kind::save, "new-1", "B1"), Result::made},
    {"save over a name from elsewhere", library, changeOf(Kind::save, "new-1", "A3"), Result::nameTaken},
    {"replace in the first section", library, changeOf(Kind::replace, "a-3", "A3"), Result::made},
    {"replace in a later section", library, changeOf(Kind::replace, "b-1", "B1"), Result::made},
    {"replace what is gone", library, changeOf(Kind::replace, "x-1", "X"), Result::gone},
    {"update in the first section", library, changeOf(Kind::update, "a-1"), Result::made},
    {"update in a later section", library, changeOf(Kind::update, "b-2"), Result::made},
    {"update what is gone", library, changeOf(Kind::update, "x-1"), Result::gone},
    {"rename in the first section", library, changeOf(Kind::rename, "a-3", "Renamed"), Result::made},
    {"rename in the last section", library, changeOf(Kind::rename, "b-1", "Renamed"), Result::made},
    {"rename what is gone", library, changeOf(Kind::rename, "x-1", "Renamed"), Result::gone},
    {"remove from two sections", library, changeOf(Kind::remove, "a-2"), Result::made},
    {"remove the only preset of a section", fresh, changeOf(Kind::remove, "b-1"), Result::made},
    {"remove what is gone", library, changeOf(Kind::remove, "x-1"), Result::unchanged},
    {"remove runs at both ends and a whole section", runs, changeOf(Kind::remove, "d-1"), Result::made},
    {"move forward", library, changeOf(Kind::move, "a-1", "", 2), Result::made},
    {"move past the end", library, changeOf(Kind::move, "a-1", "", 99), Result::made},
    {"move in two sections", library, changeOf(Kind::move, "a-2", "", 0), Result::made},
    {"move to where it is", library, changeOf(Kind::move, "a-3", "", 2), Result::unchanged},
    {"move what is gone", library, changeOf(Kind::move, "x-1", "", 0), Result::gone},
    {"favourite of the first section", library, changeOf(Kind::favourite, "a-3"), Result::made},
    {"favourite of a later section", library, changeOf(Kind::favourite, "b-1"), Result::made},
    {"favourite of a factory preset", library, factoryFavourite(), Result::made},
    {"first favourite of a file", fresh, changeOf(Kind::favourite, "b-1"), Result::made},
    {"favourite that is gone", library, changeOf(Kind::favourite, "x-1"), Result::gone},
    {"update of no identifier", unnamed, changeOf(Kind::update, ""), Result::gone},
    {"rename of no identifier", unnamed, changeOf(Kind::rename, "", "Named"), Result::gone},
    {"remove of no identifier", unnamed, changeOf(Kind::remove, ""), Result::unchanged},
    {"move of no identifier", unnamed, changeOf(Kind::move, "", "", 1), Result::gone},
    {"favourite of no identifier", unnamed, changeOf(Kind::favourite, ""), Result::gone},
};
} // namespace

// On the writer's own text, the change in place writes exactly what the
// whole-file writer writes, and its lists are the changed text's reading.
TEST(PresetFileChange, InPlaceWritesWhatTheWholeFileWriterWrites)
{
    const KnownPreset known = [](const juce::String& id) { return knowsAllBut(id, "a-3"); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = serialisePresetRoot(json::parse(c.file));
        const auto layout = scanPresetFileLayout(text);
        ASSERT_TRUE(layout.has_value());

        std::string inPlace = text;
        PresetLists lists = readingOf(text);
        const std::string listedBefore = everything(lists);
        const auto result = changePresetText(inPlace, *layout, lists, c.change, known);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, c.result);

        json root = json::parse(text);
        const Result onDocument = changePresetDocument(root, c.change, known);
        const bool nothingToDo = c.result == Result::unchanged;
        EXPECT_EQ(onDocument, nothingToDo ? Result::made : c.result);

        if (c.result == Result::made)
        {
            EXPECT_EQ(inPlace, serialisePresetRoot(root));
            EXPECT_EQ(everything(lists), everything(readingOf(inPlace)));
        }
        else
        {
            EXPECT_EQ(inPlace, text);
            EXPECT_EQ(everything(lists), listedBefore);
        }
        if (nothingToDo)
        {
            EXPECT_EQ(root, json::parse(text));
        }
    }
}

// On a file written by hand, the change in place gives the document the
// whole-file writer gives, and leaves the text around what it changed as it was.
TEST(PresetFileChange, InPlaceKeepsEveryByteItDoesNotChange)
{
    const KnownPreset known = [](const juce::String&) { return true; };
    for (const Case& c : cases)
    {
        if (c.result != Result::made)
            continue;
        SCOPED_TRACE(c.what);
        const std::string text = c.file;
        const auto layout = scanPresetFileLayout(text);
        ASSERT_TRUE(layout.has_value());
        std::string inPlace = text;
        PresetLists lists = readingOf(text);
        ASSERT_EQ(changePresetText(inPlace, *layout, lists, c.change, known), Result::made);

        json root = json::parse(text);
        ASSERT_EQ(changePresetDocument(root, c.change, known), Result::made);
        EXPECT_EQ(json::parse(inPlace), root);
        EXPECT_EQ(everything(lists), everything(readingOf(inPlace)));

        // Every preset the change does not name is there as it was written.
        for (const auto& section : layout->sections)
            for (const TextSpan& element : section.elements)
            {
                const std::string written = text.substr(element.begin, element.end - element.begin);
                const json preset = json::parse(written);
                const bool named = preset["uuid"] == c.change.identifier.toStdString()
                                   || preset["name"] == c.change.name.toStdString();
                if (!named)
                {
                    EXPECT_NE(inPlace.find(written), std::string::npos) << written;
                }
            }
        EXPECT_EQ(inPlace.find("\"other\": [1]"), text.find("\"other\": [1]"));
    }
}

// The shapes a change in place edits, and those it leaves to the document.
TEST(PresetFileChange, InPlaceOnlyOnTheWritersPlainShape)
{
    struct Shape
    {
        const char* what;
        const char* text;
        bool inPlace;
    };
    const Shape shapes[] = {
        {"the writer's template", R"({"PW3X": {"sections": [{"section": "User", "presets": []}]}})", true},
        {"a favourite of any type", R"({"PW3X": {"favorite": null, "sections": [{"presets": []}]}})", true},
        {"a null section and a section without presets",
         R"({"PW3X": {"sections": [{"presets": []}, null, {"section": "S"}, {"presets": null}]}})", true},
        {"deep values", R"({"PW3X": {"sections": [{"presets": [{"name": "a", "values": {"1": [[[{}]]]}}]}]}})", true},
        {"white space and escapes in values",
         " {\"PW3X\" :\t{\"sections\":[ {\"presets\" : [ {\"name\":\"q\\\"}\",\"uuid\":\"\\u0041\"} ] } ] } }\n", true},
        {"an empty file", "", false},
        {"null", "null", false},
        {"no product member", R"({"other": 1})", false},
        {"only the legacy member", R"({"0417": {"sections": [{"presets": []}]}})", false},
        {"the product member twice",
         R"({"PW3X": {"sections": [{"presets": []}]}, "PW3X": {"sections": [{"presets": []}]}})", false},
        {"no sections", R"({"PW3X": {"favorite": "a"}})", false},
        {"sections twice", R"({"PW3X": {"sections": [{"presets": []}], "sections": [{"presets": []}]}})", false},
        {"a favourite twice", R"({"PW3X": {"favorite": "a", "favorite": "b", "sections": [{"presets": []}]}})", false},
        {"a first section without presets", R"({"PW3X": {"sections": [{"section": "S"}, {"presets": []}]}})", false},
        {"a null first section", R"({"PW3X": {"sections": [null, {"presets": []}]}})", false},
        {"presets twice in a section", R"({"PW3X": {"sections": [{"presets": [], "presets": []}]}})", false},
        {"a title twice", R"({"PW3X": {"sections": [{"section": "a", "section": "b", "presets": []}]}})", false},
        {"a channel filter", R"({"PW3X": {"sections": [{"presets": [{"name": "a", "channels": [[2, 2]]}]}]}})", false},
        {"an escaped key on the way", R"({"PW3X": {"s\u0065ctions": [{"presets": []}]}})", false},
        {"an escaped key in a preset", R"({"PW3X": {"sections": [{"presets": [{"name": "a", "u\u0075id": "b"}]}]}})",
         false},
    };
    for (const Shape& shape : shapes)
        EXPECT_EQ(scanPresetFileLayout(shape.text).has_value(), shape.inPlace) << shape.what;

    // Where a change in place is made, its spans are the parsed document's.
    const std::string text = shapes[4].text;
    const auto layout = scanPresetFileLayout(text);
    ASSERT_TRUE(layout);
    const TextSpan& preset = layout->sections.at(0).elements.at(0);
    EXPECT_EQ(json::parse(text.substr(preset.begin, preset.end - preset.begin)),
              json::parse(text)["PW3X"]["sections"][0]["presets"][0]);
}

// Lists that are not the text's reading are refused, so the change goes
// through the document rather than writing records into the wrong places.
TEST(PresetFileChange, ListsOfAnotherTextAreRefused)
{
    const std::string text = serialisePresetRoot(json::parse(library));
    const auto layout = scanPresetFileLayout(text);
    ASSERT_TRUE(layout);
    PresetLists other = readingOf(serialisePresetRoot(json::parse(fresh)));
    const std::string before = text;
    std::string changed = text;
    EXPECT_FALSE(changePresetText(changed, *layout, other, changeOf(Kind::remove, "a-1"), [](const juce::String&) {
                     return true;
                 }).has_value());
    EXPECT_EQ(changed, before);
}
