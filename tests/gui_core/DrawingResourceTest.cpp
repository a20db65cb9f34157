/*
 * Checks the resources built into the binary and the parser that unpacks gzipped JSON. The first
 * tests look resources up by name, compare the drawing document with the file on disk and then
 * parse it, which links the two halves. The remaining tests give parseGzippedJSON buffers made by
 * gzipfixtures::compress, some whole and some damaged, and expect a null value whenever the input
 * is refused.
 */
#include "GzipFixtures.h"
#include "GzipJson.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Binary mode keeps line-ending bytes as they are. A file that cannot be opened gives an empty
// vector, so callers must check for that.
std::vector<char> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResources, ListedInOrderUnderTheirNamesAndOriginalFileNames)
{
    // Matches files by index: a resource name is the file name with its dots turned into
    // underscores.
    const char* const names[] = {"KeDrawing_json_gz", "MrvNumbersCompressed_ttf", "PluginSymbols_otf",
                                 "CustomEmbedFont_ttf"};
    const char* const files[] = {"KeDrawing.json.gz", "MrvNumbersCompressed.ttf", "PluginSymbols.otf",
                                 "CustomEmbedFont.ttf"};
    // Stops the test on a wrong count, since the loop below indexes the lists up to 3.
    ASSERT_EQ(BinaryData::namedResourceListSize, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(BinaryData::namedResourceList[i], names[i]);
        EXPECT_STREQ(BinaryData::originalFilenames[i], files[i]);
        EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename(names[i]), files[i]);
        int size = 0;
        const char* data = BinaryData::getNamedResource(names[i], size);
        ASSERT_NE(data, nullptr) << names[i];
        EXPECT_GT(size, 0) << names[i];
    }
}

TEST(EmbeddedResources, DrawingDocumentIsTheGeneratedFileByteForByte)
{
    const std::vector<char> generated = readFile(MRV_DRAWING_DOCUMENT);
    ASSERT_FALSE(generated.empty());
    int size = 0;
    const char* data = BinaryData::getNamedResource("KeDrawing_json_gz", size);
    // The sizes must agree before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(size_t(size), generated.size());
    EXPECT_EQ(std::memcmp(data, generated.data(), generated.size()), 0);
    EXPECT_TRUE(parseGzippedJSON(data, size_t(size)).is_object());
}

TEST(EmbeddedResources, UnknownNamesGiveNullAndSizeZero)
{
    // Lookup is exact: dots, lower case or a trailing space all miss. The cast gives the list a
    // single element type, which a bare nullptr would prevent.
    for (const char* name : {static_cast<const char*>(nullptr), "", "KeDrawing.json.gz", "kedrawing_json_gz",
                             "KeDrawing_json_gz "})
    {
        // Starts at a nonzero value so that the 0 below proves the call wrote to it.
        int size = 1234;
        EXPECT_EQ(BinaryData::getNamedResource(name, size), nullptr) << (name ? name : "(null)");
        EXPECT_EQ(size, 0);
        if (name != nullptr)
        {
            EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename(name), nullptr) << name;
        }
    }
}

TEST(GzipJson, OnlyAGzipStreamOfValidJsonGivesAValue)
{
    const juce::MemoryBlock object = gzipfixtures::compress(R"({"bg": [], "md5": "x"})");
    const juce::MemoryBlock array = gzipfixtures::compress("[1, 2]");
    const juce::MemoryBlock notJson = gzipfixtures::compress("{\"bg\": [");
    const juce::MemoryBlock comments = gzipfixtures::compress("{/* no */ \"bg\": []}");
    const juce::MemoryBlock empty = gzipfixtures::compress("");
    const juce::MemoryBlock zlib = gzipfixtures::compress(R"({"bg": []})", false);
    const std::string plain = R"({"bg": []})";
    const struct
    {
        // These pointers borrow from the blocks and the string above, which must outlive the
        // table.
        const char* name;
        const void* data;
        size_t size;
        bool isObject, isArray;
    } cases[] = {
        {"gzip object", object.getData(), object.getSize(), true, false},
        {"gzip array", array.getData(), array.getSize(), false, true},
        {"truncated gzip", object.getData(), object.getSize() / 2, false, false},
        {"gzip of broken JSON", notJson.getData(), notJson.getSize(), false, false},
        {"JSON with a comment", comments.getData(), comments.getSize(), false, false},
        {"gzip of nothing", empty.getData(), empty.getSize(), false, false},
        {"zlib, not gzip", zlib.getData(), zlib.getSize(), false, false},
        {"plain text", plain.data(), plain.size(), false, false},
        {"no data", nullptr, 10, false, false},
        {"size 0", plain.data(), 0, false, false},
    };
    for (const auto& c : cases)
    {
        const nlohmann::json parsed = parseGzippedJSON(c.data, c.size);
        EXPECT_EQ(parsed.is_object(), c.isObject) << c.name;
        EXPECT_EQ(parsed.is_array(), c.isArray) << c.name;
        if (!c.isObject && !c.isArray)
        {
            // Refusal has to be a real null; the discarded value that a non-throwing nlohmann
            // parse returns would fail here.
            EXPECT_TRUE(parsed.is_null()) << c.name;
        }
    }
}

TEST(GzipJson, RefusesADocumentThatDecompressesPastTheLimit)
{
    // Valid JSON padded with white space: small compressed, too large expanded.
    std::string huge = "[" + std::string(maxGzipJsonBytes, ' ') + "]";
    // Expands to maxGzipJsonBytes + 2 bytes of valid JSON, so its size is the only reason to
    // refuse it.
    const juce::MemoryBlock bomb = gzipfixtures::compress(huge);
    huge.clear();
    // Under 1 MiB compressed, so a check on the input size alone would tell little about the
    // expansion.
    EXPECT_LT(bomb.getSize(), size_t(1) << 20);
    EXPECT_TRUE(parseGzippedJSON(bomb.getData(), bomb.getSize()).is_null());
}
} // namespace
