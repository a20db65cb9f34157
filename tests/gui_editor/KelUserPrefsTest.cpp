/*
 * Builds KelUserPrefs objects on preference domains named after the running test and checks three
 * things: the values they hold, the texts they show and what they leave on disk. Most tests follow
 * one path: seed a domain through the shared store, construct KelUserPrefs on it, then compare the
 * object's fields with what a separate store reads back. The shared store outlives the individual
 * tests, so results stay independent only because the domain names differ. Seeding has to come
 * before construction, because loading, repairing and writing back all happen in the constructor.
 * The last test needs no storage and checks the language name and code tables.
 */
#include "KelUserPrefs.h"
#include "Preferences.h"
#include "TemporaryPreferenceFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
// The shared store settles on its folder at first use, so the temporary folder
// comes before any test; each test then works in maker domains of its own.
class PreferenceFolderEnvironment : public ::testing::Environment
{
public:
    // Runs after main has started but before the first test, which is early enough for the shared
    // store's first use.
    void SetUp() override { folder.emplace(); }
    void TearDown() override { folder.reset(); }
    // Optional because the environment object itself is created during static initialisation,
    // while the folder must not exist until SetUp and must be gone after TearDown.
    std::optional<TemporaryPreferenceFolder> folder;
};
// The initialiser is what matters here: it registers the environment before the tests are run.
// GoogleTest takes ownership of the object and deletes it, so nothing here may delete it through
// this pointer.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PreferenceFolderEnvironment);

using Prefs = KelUserPrefs::Prefs;
using Type = PreferenceStore::Type;

// Joins suite, test name and optional tag, for example
// "test.UserPrefs.StoredValuesAreRepairedAndWrittenBack.3" for tag "3". Call it only from a
// running test, since current_test_info returns null outside one. A test that needs several
// untouched domains must pass a different tag each time.
std::string freshMakerDomain(const std::string& tag = "")
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string domain = std::string("test.") + info->test_suite_name() + "." + info->name();
    if (!tag.empty())
        domain += "." + tag;
    return domain;
}
// Has to match the name KelUserPrefs derives from the maker domain for its product values;
// otherwise the tests would seed and read a domain the object never touches.
std::string productDomain(const std::string& maker) { return maker + ".0417"; }

// Puts a value in place as if an earlier session had left it. The type tag and the JSON value are
// passed separately, so a case can store a pair that disagrees, such as an integer tag with 1.5.
void seed(const std::string& domain, const std::string& key, Type type, nlohmann::json value)
{
    PreferenceStore::shared().write(domain, key, {type, std::move(value)});
    PreferenceStore::shared().synchronize(domain);
}

// What reached the disk, read by a store of its own.
std::optional<PreferenceStore::Value> onDisk(const std::string& domain, const std::string& key)
{
    // A new store for each call, so a key read again after a later set is not answered from what
    // an earlier call loaded.
    PreferenceStore fresh(PreferenceStore::defaultFolder());
    return fresh.read(domain, key);
}

void expectOnDisk(const std::string& domain, const std::string& key, Type type, const nlohmann::json& value)
{
    const auto stored = onDisk(domain, key);
    // ASSERT leaves only this helper, so the lines below never dereference an empty optional,
    // while the calling test carries on with its next check.
    ASSERT_TRUE(stored.has_value()) << domain << " " << key;
    EXPECT_EQ(stored->type, type) << domain << " " << key;
    EXPECT_EQ(stored->data, value) << domain << " " << key;
}

// Brings the differently typed fields to int so that one table can hold the expectations for all
// of them. The switch has no default label, which lets the compiler warn when a new id lacks a
// case.
int valueOf(const KelUserPrefs& prefs, Prefs id)
{
    switch (id)
    {
    case Prefs::AlwaysOpenAdvPane: return int(prefs.alwaysOpenAdvPane.value);
    case Prefs::DarkMode: return int(prefs.darkMode.value);
    case Prefs::Metering: return int(prefs.metering.value);
    case Prefs::DoubleClickKeyEntry: return int(prefs.doubleClickKeyEntry.value);
    case Prefs::Scrolling: return int(prefs.scrolling.value);
    case Prefs::Tooltips: return int(prefs.tooltips.value);
    case Prefs::UIScale: return prefs.uiScale.value;
    case Prefs::Language: return int(prefs.language.value);
    case Prefs::HoverMarkers: return int(prefs.hoverMarkers.value);
    case Prefs::Granularity: return int(prefs.granularity.value);
    case Prefs::GPUAcceleration: return int(prefs.gpuAcceleration.value);
    }
    // Reached only for an id without a case. No table expects -1000, so the comparison then fails
    // instead of matching by chance.
    return -1000;
}

struct Defaults
{
    Prefs id;
    const char* key;
    const char* title;
    // True when the value lives in the product domain, false when it lives in the maker domain.
    bool product;
    // The default as an int. For Language this is the index 12, although the disk holds the name
    // "None".
    int value;
};
// One row for each preference. Rows are looked up by id, so their order is free, but the first
// test compares the row count with the map's size, so a new preference needs a row here.
const std::vector<Defaults> defaults{
    {Prefs::AlwaysOpenAdvPane, "AlwaysOpenAdvPane", "Advanced Pane", true, 0},
    {Prefs::DarkMode, "DarkMode", "Dark Mode", false, 2},
    {Prefs::Metering, "Metering", "Enable Metering", false, 1},
    {Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry", "Keyboard Focus", false, 0},
    {Prefs::Scrolling, "Scrolling", "Enable Scroll Input", false, 1},
    {Prefs::Tooltips, "Tooltips", "Enable Tooltips", false, 1},
    {Prefs::UIScale, "UIScale", "Window Size", true, 100},
    {Prefs::Language, "Language", "Language", false, 12},
    {Prefs::HoverMarkers, "HoverMarkers", "Enable Hover Markers", false, 1},
    {Prefs::Granularity, "Granularity", "Control Granularity", false, 0},
    {Prefs::GPUAcceleration, "GPUAcceleration", "GPU Acceleration", false, 1},
};
} // namespace

TEST(UserPrefs, FirstStartTakesAndStoresEveryDefaultInItsDomain)
{
    const std::string maker = freshMakerDomain();
    // Nothing is seeded, so every value has to come from its default. The object is still alive
    // when the disk is read below, which shows that the constructor does the writing, not the
    // destructor.
    const KelUserPrefs prefs(maker);

    ASSERT_EQ(prefs.prefs.size(), defaults.size());
    for (const Defaults& d : defaults)
    {
        SCOPED_TRACE(d.key);
        EXPECT_EQ(valueOf(prefs, d.id), d.value);
        const KelUserPrefs::PrefBase* pref = prefs.prefs.at(d.id);
        EXPECT_EQ(pref->key(), d.key);
        EXPECT_EQ(pref->title(), d.title);
        EXPECT_EQ(pref->defaultValue(), d.value);
        const std::string own = d.product ? productDomain(maker) : maker;
        // The domain the value does not belong to. It must stay empty, so a preference written to
        // both domains fails as well.
        const std::string other = d.product ? maker : productDomain(maker);
        if (d.id == Prefs::Language)
            expectOnDisk(own, d.key, Type::string, "None");
        else
            expectOnDisk(own, d.key, Type::integer, d.value);
        EXPECT_FALSE(onDisk(other, d.key).has_value());
    }
}

// The domains here are not derived from the test's name, so anything that stored other values in
// them earlier in the same run would change the result.
TEST(UserPrefs, TheDefaultConstructorUsesTheBuildsDomains)
{
    const KelUserPrefs prefs;
    expectOnDisk(makePreferencesAppID(""), "DarkMode", Type::integer, 2);
    expectOnDisk(makePreferencesAppID("0417"), "UIScale", Type::integer, 100);
}

// Stored values of the right type out of range, of the wrong type, and beyond
// 32 bits: the repaired value and what is on disk afterwards.
TEST(UserPrefs, StoredValuesAreRepairedAndWrittenBack)
{
    // storedType and stored go in before loading, expected is the value held afterwards, and
    // diskType and disk are what the file must then contain.
    struct Case
    {
        Prefs id;
        const char* key;
        Type storedType;
        nlohmann::json stored;
        int expected;
        Type diskType;
        nlohmann::json disk;
    };
    // Most invalid values fall back to the default, but an integer UIScale is clamped: 79 gives 80
    // and 201 gives 200. Clamping ends at the 32-bit limit: 2147483647 gives 200, while 2147483648
    // counts as invalid and gives 100. Two rows catch narrowing: 4294967297 cut to 32 bits would
    // be 1, a valid DarkMode, and 256 cut to 8 bits would be 0, a valid HoverMarkers. Language
    // names must match exactly, including case.
    const std::vector<Case> cases{
        {Prefs::DarkMode, "DarkMode", Type::integer, 0, 0, Type::integer, 0},
        {Prefs::DarkMode, "DarkMode", Type::integer, 1, 1, Type::integer, 1},
        {Prefs::DarkMode, "DarkMode", Type::integer, 7, 2, Type::integer, 2},
        {Prefs::DarkMode, "DarkMode", Type::integer, -1, 2, Type::integer, 2},
        {Prefs::DarkMode, "DarkMode", Type::string, "On", 2, Type::integer, 2},
        {Prefs::DarkMode, "DarkMode", Type::integer, 1.5, 2, Type::integer, 2},
        {Prefs::DarkMode, "DarkMode", Type::integer, 4294967297LL, 2, Type::integer, 2},
        {Prefs::Metering, "Metering", Type::integer, 2, 1, Type::integer, 1},
        {Prefs::Metering, "Metering", Type::integer, 0, 0, Type::integer, 0},
        {Prefs::Scrolling, "Scrolling", Type::integer, -1, 1, Type::integer, 1},
        {Prefs::Tooltips, "Tooltips", Type::integer, 0, 0, Type::integer, 0},
        {Prefs::HoverMarkers, "HoverMarkers", Type::integer, 256, 1, Type::integer, 1},
        {Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry", Type::integer, 1, 1, Type::integer, 1},
        {Prefs::DoubleClickKeyEntry, "DoubleClickKeyEntry", Type::integer, 2, 0, Type::integer, 0},
        {Prefs::Granularity, "Granularity", Type::integer, 1, 1, Type::integer, 1},
        {Prefs::Granularity, "Granularity", Type::integer, -3, 0, Type::integer, 0},
        {Prefs::GPUAcceleration, "GPUAcceleration", Type::integer, 0, 0, Type::integer, 0},
        {Prefs::GPUAcceleration, "GPUAcceleration", Type::integer, 2, 1, Type::integer, 1},
        {Prefs::UIScale, "UIScale", Type::integer, 90, 90, Type::integer, 90},
        // The window sizes the menu offers bound what a file can ask for.
        {Prefs::UIScale, "UIScale", Type::integer, 80, 80, Type::integer, 80},
        {Prefs::UIScale, "UIScale", Type::integer, 200, 200, Type::integer, 200},
        {Prefs::UIScale, "UIScale", Type::integer, 79, 80, Type::integer, 80},
        {Prefs::UIScale, "UIScale", Type::integer, 201, 200, Type::integer, 200},
        {Prefs::UIScale, "UIScale", Type::integer, 0, 80, Type::integer, 80},
        {Prefs::UIScale, "UIScale", Type::integer, -40, 80, Type::integer, 80},
        {Prefs::UIScale, "UIScale", Type::integer, 100000, 200, Type::integer, 200},
        {Prefs::UIScale, "UIScale", Type::integer, 2147483647, 200, Type::integer, 200},
        {Prefs::UIScale, "UIScale", Type::integer, 2147483648LL, 100, Type::integer, 100},
        {Prefs::UIScale, "UIScale", Type::string, "150", 100, Type::integer, 100},
        {Prefs::Language, "Language", Type::string, "English", 0, Type::string, "English"},
        {Prefs::Language, "Language", Type::string, "ChineseTraditional", 9, Type::string, "ChineseTraditional"},
        {Prefs::Language, "Language", Type::string, "Hebrew", 11, Type::string, "Hebrew"},
        {Prefs::Language, "Language", Type::string, "english", 12, Type::string, "None"},
        {Prefs::Language, "Language", Type::string, "en", 12, Type::string, "None"},
        {Prefs::Language, "Language", Type::string, "", 12, Type::string, "None"},
        {Prefs::Language, "Language", Type::integer, 3, 12, Type::string, "None"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.key) + " stored " + c.stored.dump());
        // The row index gives each case its own domain. Many rows share a key, and without it a
        // row would find what the previous one left behind.
        const std::string maker = freshMakerDomain(std::to_string(i));
        // UIScale is the only product preference in this table. A row for AlwaysOpenAdvPane would
        // have to be counted here too.
        const bool product = c.id == Prefs::UIScale;
        const std::string own = product ? productDomain(maker) : maker;
        seed(own, c.key, c.storedType, c.stored);

        const KelUserPrefs prefs(maker);
        EXPECT_EQ(valueOf(prefs, c.id), c.expected);
        expectOnDisk(own, c.key, c.diskType, c.disk);
    }
}

// Only AlwaysOpenAdvPane looks in the maker-wide domain when its product value
// is missing; a valid value found there is used and not copied.
TEST(UserPrefs, OnlyTheAdvancedPaneFallsBackToTheMakerDomain)
{
    // An empty makerValue or productValue means the key is not seeded at all. An empty
    // productAfter means loading must leave the product domain without the key.
    struct Case
    {
        const char* name;
        std::optional<nlohmann::json> makerValue, productValue;
        int expected;
        std::optional<int> productAfter;
    };
    // The fallback applies to a missing product value, not to an invalid one: with product 9 and
    // maker 1 the result is the default 0, and 0 replaces the 9. An invalid maker value such as 5
    // also ends in the default, which is then stored in the product domain.
    const std::vector<Case> cases{
        {"maker 1 only", 1, std::nullopt, 1, std::nullopt},
        {"maker 0 only", 0, std::nullopt, 0, std::nullopt},
        {"maker 5 only", 5, std::nullopt, 0, 0},
        {"maker text only", "1", std::nullopt, 0, 0},
        {"nowhere", std::nullopt, std::nullopt, 0, 0},
        {"product wins", 0, 1, 1, 1},
        {"invalid product, valid maker", 1, 9, 0, 0},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string maker = freshMakerDomain(std::to_string(i));
        // The type follows the JSON kind, so the row with "1" is stored as text and must not be
        // read as the number 1.
        if (c.makerValue)
            seed(maker, "AlwaysOpenAdvPane", c.makerValue->is_string() ? Type::string : Type::integer, *c.makerValue);
        if (c.productValue)
            seed(productDomain(maker), "AlwaysOpenAdvPane", Type::integer, *c.productValue);

        const KelUserPrefs prefs(maker);
        EXPECT_EQ(int(prefs.alwaysOpenAdvPane.value), c.expected);
        const auto product = onDisk(productDomain(maker), "AlwaysOpenAdvPane");
        // Presence is compared first and a mismatch ends the test, so productAfter is dereferenced
        // below only when it holds a value.
        ASSERT_EQ(product.has_value(), c.productAfter.has_value());
        if (product)
        {
            EXPECT_EQ(product->data, *c.productAfter);
        }
        // The maker-wide value is never repaired or written.
        const auto makerAfter = onDisk(maker, "AlwaysOpenAdvPane");
        ASSERT_EQ(makerAfter.has_value(), c.makerValue.has_value());
        if (makerAfter)
        {
            EXPECT_EQ(makerAfter->data, *c.makerValue);
        }
    }

    // The counterpart for a preference without the fallback: 150 would be a valid size, yet in the
    // maker domain it is ignored, and the product domain receives the default 100.
    const std::string maker = freshMakerDomain("scale");
    seed(maker, "UIScale", Type::integer, 150);
    const KelUserPrefs prefs(maker);
    EXPECT_EQ(prefs.uiScale.value, 100);
    expectOnDisk(productDomain(maker), "UIScale", Type::integer, 100);
    expectOnDisk(maker, "UIScale", Type::integer, 150);
}

TEST(UserPrefs, ValueTextsOfEveryValueAndOfValuesOutOfRange)
{
    const KelUserPrefs prefs(freshMakerDomain());
    struct Case
    {
        Prefs id;
        int value;
        const char* text;
    };
    // The fallback text for an unknown value need not agree with the repair on loading: DarkMode 7
    // reads "On" but loads as Auto, and GPUAcceleration 3 reads "Reduced" although 2 loads as
    // enabled. A UIScale without a name of its own shows one rounded decimal, so 104 gives "Custom
    // (1.0x)" and 106 gives "Custom (1.1x)".
    const std::vector<Case> cases{
        {Prefs::AlwaysOpenAdvPane, 0, "Closed in New Instances"},
        {Prefs::AlwaysOpenAdvPane, 1, "Open in New Instances"},
        {Prefs::AlwaysOpenAdvPane, -1, "Open in New Instances"},
        {Prefs::DarkMode, 0, "Off"},
        {Prefs::DarkMode, 1, "On"},
        {Prefs::DarkMode, 2, "Auto"},
        {Prefs::DarkMode, 7, "On"},
        {Prefs::DarkMode, -1, "On"},
        {Prefs::Metering, 0, "Disabled"},
        {Prefs::Metering, 1, "Enabled"},
        {Prefs::Metering, 2, "Enabled"},
        {Prefs::Scrolling, 0, "Disabled"},
        {Prefs::Scrolling, 5, "Enabled"},
        {Prefs::Tooltips, 0, "Disabled"},
        {Prefs::HoverMarkers, 1, "Enabled"},
        {Prefs::DoubleClickKeyEntry, 0, "Single-Click"},
        {Prefs::DoubleClickKeyEntry, 1, "Double-Click"},
        {Prefs::DoubleClickKeyEntry, 2, "Single-Click"},
        {Prefs::Granularity, 1, "Coarse"},
        {Prefs::Granularity, 5, "Standard"},
        {Prefs::GPUAcceleration, 1, "Enabled"},
        {Prefs::GPUAcceleration, 0, "Reduced"},
        {Prefs::GPUAcceleration, 3, "Reduced"},
        {Prefs::UIScale, 80, "Small (0.8x)"},
        {Prefs::UIScale, 100, "Standard (1.0x)"},
        {Prefs::UIScale, 120, "Large (1.2x)"},
        {Prefs::UIScale, 140, "Extra Large (1.4x)"},
        {Prefs::UIScale, 200, "XXL (2.0x)"},
        {Prefs::UIScale, 90, "Custom (0.9x)"},
        {Prefs::UIScale, 110, "Custom (1.1x)"},
        {Prefs::UIScale, 104, "Custom (1.0x)"},
        {Prefs::UIScale, 106, "Custom (1.1x)"},
        {Prefs::UIScale, 250, "Custom (2.5x)"},
        {Prefs::Language, 0, "English"},
        {Prefs::Language, 8, "ChineseSimplified"},
        {Prefs::Language, 12, "None"},
        {Prefs::Language, 13, ""},
        {Prefs::Language, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prefs.prefs.at(c.id)->valueText(c.value), c.text) << prefs.prefs.at(c.id)->key() << " " << c.value;
    // These use the value the object holds, which is the default here because the domain was
    // empty.
    EXPECT_EQ(prefs.uiScale.currentValueText(), "Standard (1.0x)");
    EXPECT_EQ(prefs.language.currentValueText(), "None");
}

TEST(UserPrefs, SetStoresAtOnceEvenAnUnchangedValueAndLaterWindowsReadIt)
{
    const std::string maker = freshMakerDomain();
    KelUserPrefs first(maker);

    first.uiScale.set(140);
    first.language.set(KelLanguage::French);
    first.darkMode.set(KelUserPrefs::DarkMode::on);
    // Nothing in the test synchronizes after the three calls, so set itself must have brought the
    // values to disk.
    expectOnDisk(productDomain(maker), "UIScale", Type::integer, 140);
    expectOnDisk(maker, "Language", Type::string, "French");
    expectOnDisk(maker, "DarkMode", Type::integer, 1);

    // Another process changes the file; setting the value this window holds
    // writes it again.
    PreferenceStore other(PreferenceStore::defaultFolder());
    other.write(maker, "DarkMode", {Type::integer, 0});
    ASSERT_TRUE(other.synchronize(maker));
    // The object still holds on while the file now says 0. A set that skipped equal values would
    // leave the 0 there.
    first.darkMode.set(KelUserPrefs::DarkMode::on);
    expectOnDisk(maker, "DarkMode", Type::integer, 1);

    // set takes any value; the open window keeps what it loaded.
    first.granularity.set(KelUserPrefs::Granularity(5));
    expectOnDisk(maker, "Granularity", Type::integer, 5);
    // Constructed only after every set above, so it loads what they stored. The 5 is out of range
    // for Granularity and becomes standard in this object.
    const KelUserPrefs second(maker);
    EXPECT_EQ(second.uiScale.value, 140);
    EXPECT_EQ(second.language.value, KelLanguage::French);
    EXPECT_EQ(second.darkMode.value, KelUserPrefs::DarkMode::on);
    EXPECT_EQ(second.granularity.value, KelUserPrefs::Granularity::standard);
    second.prefs.at(Prefs::Granularity); // every id is in the map
    // Loading the second object repaired its own copy only; the first does not read the file again
    // and still holds 5.
    EXPECT_EQ(first.granularity.value, KelUserPrefs::Granularity(5));
}

TEST(Language, NamesAndCodesOfEveryIndex)
{
    // The position in the table is the language index, so the order is part of what is tested:
    // French must stay at 4 and None at 12.
    const std::vector<std::pair<const char*, const char*>> table{
        {"English", "en"},     {"Korean", "ko"},          {"Japanese", "ja"},
        {"Portuguese", "pt"},  {"French", "fr"},          {"Italian", "it"},
        {"Spanish", "es"},     {"Arabic", "ar"},          {"ChineseSimplified", "zh-Hans"},
        {"ChineseTraditional", "zh-Hant"}, {"Asemic", "zxx"}, {"Hebrew", "he"},
        {"None", "none"},
    };
    for (int i = 0; i < int(table.size()); ++i)
    {
        EXPECT_EQ(KelLanguage::getName(KelLanguage::Language(i)), table[size_t(i)].first);
        EXPECT_EQ(KelLanguage::getCode(KelLanguage::Language(i)), table[size_t(i)].second);
        EXPECT_EQ(KelLanguage::fromName(table[size_t(i)].first), KelLanguage::Language(i));
    }
    // 13 is the first index past None, -1 lies just below the range and 1000 far beyond it. Each
    // must give empty text.
    for (const int outside : {13, -1, 1000})
    {
        EXPECT_EQ(KelLanguage::getName(KelLanguage::Language(outside)), "");
        EXPECT_EQ(KelLanguage::getCode(KelLanguage::Language(outside)), "");
    }
}
