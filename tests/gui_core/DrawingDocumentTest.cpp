/*
 * Checks how the drawing document is looked up, shared between holders and extended by a
 * translations file. drawingEntry walks a list of keys and gives null where the walk fails.
 * KeDrawingJSON hands out a document, and mergeTranslations puts a new merged one in its place, so
 * readers of the earlier one are undisturbed. An instance tries the merge once, so a test must
 * install its file before the first call. mergeTranslationsData does the same work on bytes in
 * memory and returns null when they can't be used.
 */
#include "UniqueTempFolder.h"
#include "GzipFixtures.h"
#include "KeDrawingData.h"
#include "KeDrawingJSON.h"

#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;

namespace
{
// A private XDG data folder holding (or not) the translations file.
class TranslationsFolder : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so this initializer gives each its own
    // folder.
    juce::File root = juce::File(mrvtest::makeUniqueTempFolder("mrv-drawing").string());

    void SetUp() override
    {
        ASSERT_TRUE(root.isDirectory());
        // "dirs" is created empty so that no translations file installed on the machine is found
        // through XDG_DATA_DIRS. "home" is not created here: until install() runs, a test sees the
        // file as missing.
        ASSERT_TRUE(root.getChildFile("dirs").createDirectory());
        ::setenv("XDG_DATA_HOME", root.getChildFile("home").getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_DATA_DIRS", root.getChildFile("dirs").getFullPathName().toRawUTF8(), 1);
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File translationsFile() const { return root.getChildFile("home").getChildFile(translationsRelativePath); }

    // Replaces a file already there, which lets a test swap in a newer one. A failed ASSERT
    // returns from this helper alone, and the calling test goes on.
    void install(const juce::MemoryBlock& data) const
    {
        ASSERT_TRUE(translationsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE(translationsFile().replaceWithData(data.getData(), data.getSize()));
    }
};

// Copied during static initialization, before a fixture changes the environment and without a
// merge, so it is the plain embedded document the tests compare with. The copy outlives the local
// instance.
const json embedded = [] {
    KeDrawingJSON instance;
    return *instance.document();
}();

TEST_F(TranslationsFolder, EmbeddedDocumentHoldsEveryTopLevelKeyForEnglish)
{
    ASSERT_TRUE(embedded.is_object());
    for (const char* key : {"bg", "bg-adv", "flags"})
        EXPECT_TRUE(embedded.contains(key)) << key;
    EXPECT_TRUE(drawingEntry(embedded, {"bg"}).is_array());
    EXPECT_TRUE(drawingEntry(embedded, {"bg-adv"}).is_array());
    EXPECT_TRUE(drawingEntry(embedded, {"clump-labels", "en"}).is_array());
    EXPECT_TRUE(drawingEntry(embedded, {"clump-labels-adv", "en"}).is_array());
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(drawingEntry(embedded, {"param-labels", std::to_string(i), "en"}).is_array()) << i;
    // Pairs a parameter index with its number of values: parameter 16 has five, so the entries
    // 16/0 to 16/4 must exist.
    for (const auto& [parameter, values] : {std::pair{"0", 2}, {"16", 5}, {"17", 2}, {"19", 2}})
        for (int v = 0; v < values; ++v)
            EXPECT_TRUE(drawingEntry(embedded, {"param-string-translations", parameter, std::to_string(v), "en"})
                            .is_array())
                << parameter << "/" << v;
    for (int v = 0; v < 5; ++v)
        EXPECT_TRUE(drawingEntry(embedded, {"hud-controls", "0", std::to_string(v), "en"}).is_array()) << v;
    // An MD5 digest written in hex has 32 characters. Just the type and length are checked, not
    // the digest itself.
    EXPECT_TRUE(drawingEntry(embedded, {"md5"}).is_string());
    EXPECT_EQ(drawingEntry(embedded, {"md5"}).get<std::string>().size(), 32u);
}

TEST(DrawingEntry, MissingOrMistypedStepsGiveNullWithoutChangingTheDocument)
{
    const json document = json::parse(R"({"bg": [1], "param-labels": {"3": {"en": [2]}, "4": [3]}, "md5": "x"})");
    // Kept for the comparison at the end, which would reveal a lookup that inserted the missing
    // key.
    const json before = document;
    EXPECT_EQ(drawingEntry(document, {"bg"}), json::parse("[1]"));
    EXPECT_EQ(drawingEntry(document, {"param-labels", "3", "en"}), json::parse("[2]"));
    // The failing steps differ: a missing last key, a missing middle key, an array in the middle,
    // a string in the middle, then a root that is null or an array.
    EXPECT_TRUE(drawingEntry(document, {"param-labels", "3", "ko"}).is_null());
    EXPECT_TRUE(drawingEntry(document, {"param-labels", "99", "en"}).is_null());
    EXPECT_TRUE(drawingEntry(document, {"param-labels", "4", "en"}).is_null()); // an array is not walked into
    EXPECT_TRUE(drawingEntry(document, {"md5", "en"}).is_null());
    EXPECT_TRUE(drawingEntry(json(), {"bg"}).is_null());
    EXPECT_TRUE(drawingEntry(json::parse("[1]"), {"bg"}).is_null());
    EXPECT_EQ(document, before);
}

TEST_F(TranslationsFolder, OneDocumentWhileHeldAndANewOneAfterTheLastHolderGoes)
{
    // Watches the instance without owning it, so that expiry shows when the last shared owner has
    // gone.
    std::weak_ptr<KeDrawingJSON> first;
    {
        auto data = KeDrawingData::getShared();
        auto json = KeDrawingJSON::getInstance();
        first = json;
        EXPECT_EQ(data->drawingJSON, json);
        EXPECT_EQ(KeDrawingData::getShared(), data);

        // Two readers on other threads share the same instance.
        std::shared_ptr<KeDrawingJSON> seen[2];
        // The threads write to separate slots and are joined before the slots are read, so the
        // test itself has no data race.
        std::thread a([&] { seen[0] = KeDrawingJSON::getInstance(); });
        std::thread b([&] { seen[1] = KeDrawingJSON::getInstance(); });
        a.join();
        b.join();
        EXPECT_EQ(seen[0], json);
        EXPECT_EQ(seen[1], json);

        // The handle alone keeps it: the document is not parsed again.
        json.reset();
        // With these released, data->drawingJSON is the one owner left. Another surviving pointer
        // would hide a handle that fails to keep the instance alive.
        seen[0].reset();
        seen[1].reset();
        EXPECT_FALSE(first.expired());
        EXPECT_EQ(KeDrawingJSON::getInstance(), first.lock());
    }
    // Leaving the block destroyed data, and the instance with it. The next getInstance() must
    // therefore build a new one, which is compared by content.
    EXPECT_TRUE(first.expired());
    auto again = KeDrawingJSON::getInstance();
    EXPECT_EQ(*again->document(), embedded);
}

TEST_F(TranslationsFolder, MissingFileUsesUpTheMergeAndChangesNothing)
{
    auto instance = KeDrawingJSON::getInstance();
    // Comparing the document pointers, not the contents, also catches a merge that swaps in an
    // equal copy.
    const auto before = instance->document();
    instance->mergeTranslations();
    EXPECT_EQ(instance->document(), before);
    EXPECT_TRUE(drawingEntry(*instance->document(), {"clump-labels", "ko"}).is_null());

    // A file that appears later is not looked for again by this instance.
    install(gzipfixtures::compress(R"({"clump-labels": {"ko": []}})"));
    instance->mergeTranslations();
    EXPECT_EQ(instance->document(), before);
}

TEST_F(TranslationsFolder, MergesAtMostOncePerInstanceAndAgainForANewInstance)
{
    install(gzipfixtures::compress(R"({"clump-labels": {"fr": [{"tag": "one"}]}})"));
    std::weak_ptr<KeDrawingJSON> gone;
    {
        auto instance = KeDrawingJSON::getInstance();
        gone = instance;
        const auto before = instance->document();
        // Either thread may be the one that merges. After the direct call and the join both calls
        // have returned, so the merged document must be in place.
        std::thread other([&] { instance->mergeTranslations(); });
        instance->mergeTranslations();
        other.join();
        const auto merged = instance->document();
        EXPECT_NE(merged, before);
        EXPECT_EQ(drawingEntry(*merged, {"clump-labels", "fr"}), json::parse(R"([{"tag": "one"}])"));
        // A reader that loaded the earlier document keeps it unchanged.
        EXPECT_EQ(*before, embedded);

        // The different tag makes a second merge visible: it would have to publish a new document
        // holding "two".
        install(gzipfixtures::compress(R"({"clump-labels": {"fr": [{"tag": "two"}]}})"));
        instance->mergeTranslations();
        EXPECT_EQ(instance->document(), merged);
    }
    // Fatal, because a surviving instance would be handed out again with its merge already used.
    // The local document pointers above keep documents alive, not the instance.
    ASSERT_TRUE(gone.expired());
    auto fresh = KeDrawingJSON::getInstance();
    // A new instance starts from the embedded document, so "fr" is absent until its own merge
    // reads the file, which by now holds "two".
    EXPECT_TRUE(drawingEntry(*fresh->document(), {"clump-labels", "fr"}).is_null());
    fresh->mergeTranslations();
    EXPECT_EQ(drawingEntry(*fresh->document(), {"clump-labels", "fr"}), json::parse(R"([{"tag": "two"}])"));
}

// The translations file is read only up to its size on disk and decompressed
// only up to its text limit; a file beyond either is not merged, and the
// product's limits are stated here.
TEST_F(TranslationsFolder, FilesBeyondEitherLimitAreNotMerged)
{
    // 8 << 20 is 8388608 bytes for the file on disk, and 32 << 20 is 33554432 bytes for the
    // decompressed text.
    EXPECT_EQ(maxTranslationsFileBytes, size_t(8) << 20);
    EXPECT_EQ(maxGzipJsonBytes, size_t(32) << 20);
    const std::string text = R"({"clump-labels": {"fr": [{"tag": "fr"}]}})";
    const juce::MemoryBlock data = gzipfixtures::compress(text);
    struct Case
    {
        const char* what;
        std::function<void()> installFile;
        // First the limit on the file's bytes, then on the text's bytes. Cases that give {} use
        // the defaults, which are the product's limits.
        KeDrawingJSON::TranslationLimits limits;
        bool merges;
    };
    // Both limits are inclusive: a file of exactly data.getSize() bytes merges, and lowering
    // either limit by one refuses it. The last case puts 33554432 spaces before the text. Leading
    // spaces are valid JSON and compress well, so the file is small and well formed, and the text
    // limit is what must stop it.
    const Case cases[] = {
        {"the file at its limit", [&] { install(data); }, {data.getSize(), text.size()}, true},
        {"the file one byte over", [&] { install(data); }, {data.getSize() - 1, text.size()}, false},
        {"the text one byte over", [&] { install(data); }, {data.getSize(), text.size() - 1}, false},
        {"a sparse file beyond the product's limit",
         [&] {
             install(data);
             // Extends the file to 8388609 bytes, one over the limit, without writing the added
             // range. The gzip data stays at its front.
             ASSERT_EQ(::truncate(translationsFile().getFullPathName().toRawUTF8(), off_t(maxTranslationsFileBytes + 1)), 0);
         },
         {}, false},
        {"a small file that decompresses beyond the product's limit",
         [&] { install(gzipfixtures::compress(std::string(maxGzipJsonBytes, ' ') + text)); }, {}, false},
    };
    for (const Case& c : cases)
    {
        c.installFile();
        // Built directly from a copy, not taken from getInstance(), so each case has its own
        // unused merge.
        KeDrawingJSON instance{json(embedded)};
        instance.mergeTranslations(c.limits);
        EXPECT_EQ(drawingEntry(*instance.document(), {"clump-labels", "fr"}).is_array(), c.merges) << c.what;
        // Removes the file so that the next case can't pick up this one's.
        translationsFile().deleteFile();
    }
}

// Each fixture file is merged into a small document; the result must stay
// usable: the English entries are where they were unless the file replaced
// them with a value of the same kind.
TEST(TranslationsMerge, FixtureFilesGiveAUsableDocument)
{
    // Small enough to state whole results, yet it has arrays, nested objects and a string for the
    // fixtures to match or clash with.
    const json document = json::parse(R"({
        "bg": [{"tag": "bg"}],
        "clump-labels": {"en": [{"tag": "en"}]},
        "param-labels": {"3": {"en": [{"tag": "p3"}]}},
        "flags": {"arm": []},
        "md5": "0123"
    })");
    const struct
    {
        const char* name;
        std::string file;
        bool gzip;
        // False means the bytes are refused as a whole and the result is null. Skipped entries are
        // different: a file whose entries all have the wrong type still counts as merged and gives
        // a document equal to the original.
        bool merges;
        // Objects merge key by key, new keys are added, and other values are replaced when the
        // kinds agree. With {"en": {"0": {}}, "fr": []} under "clump-labels", "en" stays because
        // an object can't replace its array, while "fr" beside it is still added.
        const char* expected; // the whole merged document
    } cases[] = {
        {"adds a language", R"({"clump-labels": {"fr": [{"tag": "fr"}]}})", true, true,
         R"({"bg": [{"tag": "bg"}], "clump-labels": {"en": [{"tag": "en"}], "fr": [{"tag": "fr"}]},
             "param-labels": {"3": {"en": [{"tag": "p3"}]}}, "flags": {"arm": []}, "md5": "0123"})"},
        {"replaces a key", R"({"bg": [{"tag": "new"}], "param-labels": {"3": {"en": [{"tag": "p3'"}], "ko": []}}})",
         true, true,
         R"({"bg": [{"tag": "new"}], "clump-labels": {"en": [{"tag": "en"}]},
             "param-labels": {"3": {"en": [{"tag": "p3'"}], "ko": []}}, "flags": {"arm": []}, "md5": "0123"})"},
        {"adds a new top-level key", R"({"extra": 5})", true, true,
         R"({"bg": [{"tag": "bg"}], "clump-labels": {"en": [{"tag": "en"}]},
             "param-labels": {"3": {"en": [{"tag": "p3"}]}}, "flags": {"arm": []}, "md5": "0123", "extra": 5})"},
        {"wrong types at the top are skipped",
         R"({"bg": {"0": []}, "clump-labels": [1, 2], "md5": 7, "flags": {"arm": []}})", true, true,
         R"({"bg": [{"tag": "bg"}], "clump-labels": {"en": [{"tag": "en"}]},
             "param-labels": {"3": {"en": [{"tag": "p3"}]}}, "flags": {"arm": []}, "md5": "0123"})"},
        {"wrong types further down are skipped",
         R"({"clump-labels": {"en": {"0": {}}, "fr": []}, "param-labels": {"3": [], "4": {"en": []}}})", true, true,
         R"({"bg": [{"tag": "bg"}], "clump-labels": {"en": [{"tag": "en"}], "fr": []},
             "param-labels": {"3": {"en": [{"tag": "p3"}]}, "4": {"en": []}}, "flags": {"arm": []}, "md5": "0123"})"},
        {"not gzip", R"({"bg": []})", false, false, nullptr},
        {"not an object", R"([{"bg": []}])", true, false, nullptr},
        {"not JSON", R"({"bg": [)", true, false, nullptr},
    };
    for (const auto& c : cases)
    {
        // The "not gzip" case passes its JSON text as raw bytes, so it shows that uncompressed
        // JSON is refused too.
        const juce::MemoryBlock data =
            c.gzip ? gzipfixtures::compress(c.file) : juce::MemoryBlock(c.file.data(), c.file.size());
        // The same const document serves every case, so the cases don't build on each other's
        // results.
        const KeDrawingJSON::Document merged = mergeTranslationsData(document, data.getData(), data.getSize());
        if (!c.merges)
        {
            EXPECT_EQ(merged, nullptr) << c.name;
            continue;
        }
        // Fatal, since the next check dereferences the pointer.
        ASSERT_NE(merged, nullptr) << c.name;
        EXPECT_EQ(*merged, json::parse(c.expected)) << c.name << "\n" << merged->dump();
    }
}

TEST(TranslationsMerge, AnUndecodableDocumentTakesTheFileAsItIs)
{
    const juce::MemoryBlock data = gzipfixtures::compress(R"({"bg": [{"tag": "x"}]})");
    // json() is a null value, so there is no object to merge into and no kind to clash with: the
    // file's object becomes the whole document.
    const KeDrawingJSON::Document merged = mergeTranslationsData(json(), data.getData(), data.getSize());
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(*merged, json::parse(R"({"bg": [{"tag": "x"}]})"));
}
} // namespace
