// The browser with files a user would trip over, drawn in the faces the
// product installs and with the translations file it installs: the notice
// about an unreadable user presets file (light, dark, and right to left in
// Arabic), and rows whose names and notes are outsized or hold control
// characters. Compared with goldens within the stated tolerance; the PNGs are
// also written for a person to look at (MRV_PICTURE_DIR).
#include "InstalledTextFonts.h"
#include "PresetBrowserFixture.h"
#include "PresetBrowserPicture.h"

#include <ProductConstants.h>

#include <filesystem>

using namespace presetbrowsertest;
using namespace std::string_literals;

namespace
{
// The golden tolerance of every picture here: a channel may differ by 2, and
// 0.2 % of the pixels by more (anti-aliasing of text across builds).
const mrvtest::Tolerance tolerance{2, 0.002};

constexpr int kArabic = 7;

// Junk where the user presets file belongs: not JSON at all.
const std::string junk = "\x89PNG\r\n\x1a\n not presets";

class PresetBrowserNotice : public PresetBrowserFixture, public ::testing::WithParamInterface<int>
{
protected:
    static void SetUpTestSuite()
    {
        // Beside the installed fonts, the translations file the product installs.
        namespace fs = std::filesystem;
        const fs::path to = fs::path(textfonts::dataHome()) / translationsRelativePath;
        fs::create_directories(to.parent_path());
        fs::copy_file(MRV_TRANSLATIONS_FILE, to, fs::copy_options::overwrite_existing);
    }

    // The notice shows the file's path, so the pictures need one that does
    // not change from run to run: a fixed folder for each test.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fixedFolder = juce::File("/tmp/mrv-notice-" + juce::String(info->name()).replace("/", "-"));
        fixedFolder.deleteRecursively();
        userFile = fixedFolder.getChildFile("Music/Mervane/MrvUserPresets.json");
    }
    ~PresetBrowserNotice() override
    {
        lookAndFeel->mLookAndFeel.setTheme(0);
        fixedFolder.deleteRecursively();
    }

    juce::File fixedFolder;

    int theme() const { return GetParam(); }
    std::string themeName() const { return theme() == 1 ? "dark" : "light"; }
    uint32_t backdrop() const { return theme() == 1 ? 0xFF23262Bu : 0xFFECEAE6u; }

    std::unique_ptr<KelPresetView> openView(int language = 0)
    {
        auto view = std::make_unique<KelPresetView>(store);
        view->setLanguage(language);
        view->setBounds(0, 0, 490, 352);
        view->rebuildList(false);
        return view;
    }

    void expectGolden(KelPresetView& view, const std::string& name)
    {
        const Picture p = paintView(view, backdrop());
        save(p, name);
        EXPECT_MATCHES_GOLDEN(name, p.pixels.data(), p.width, p.height, size_t(p.width) * 4, mrvtest::PixelOrder::BGRA,
                              tolerance);
    }
};
} // namespace

TEST_P(PresetBrowserNotice, AnUnreadableUserFileIsToldAboveTheList)
{
    lookAndFeel->mLookAndFeel.setTheme(theme());
    start(junk);
    auto view = openView();
    const auto& notice = view->list()->notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getY(), 0);
    EXPECT_FALSE(notice->rightToLeft());
    EXPECT_GT(notice->getHeight(), 60);
    ASSERT_EQ(view->list()->headers().size(), 2u) << "the factory sections alone";
    EXPECT_EQ(view->list()->headers()[0]->getY(), notice->getBottom());
    expectGolden(*view, "preset-browser-notice-" + themeName());

    // Once the file reads again the notice is gone.
    presettest::writeFile(userFile, userPresets);
    store->loadPresets();
    view->rebuildList(false);
    EXPECT_EQ(view->list()->notice(), nullptr);
    EXPECT_EQ(view->list()->headers().size(), 4u);
}

TEST_P(PresetBrowserNotice, NamesAndNotesStayBoundedWhateverTheFileHolds)
{
    lookAndFeel->mLookAndFeel.setTheme(theme());
    const std::string longName(10000, 'W');
    const std::string megabyteNote(1 << 20, 'n');
    const std::string user = R"({"PW3X": {"sections": [{"section": "User", "presets": [)"s
                             + R"({"name": "Plain", "uuid": "u-1", "note": "a note"},)"
                             + R"({"name": ")" + longName + R"(", "uuid": "u-2", "note": "unseen"},)"
                             + R"({"name": "Big note", "uuid": "u-3", "note": ")" + megabyteNote + R"("},)"
                             + R"({"name": "Tab\there\u0001\u0007\nbreak\u001b[0m", "uuid": "u-4"},)"
                             + R"({"name": "Last", "uuid": "u-5"}]}]}})";
    start(user);
    store->loadPresetById("u-3"); // the current preset holds the huge note
    auto view = openView();
    ASSERT_EQ(view->list()->notice(), nullptr);
    const auto& rows = view->list()->headers()[0]->rows();
    ASSERT_EQ(rows.size(), 5u);
    const int oneLine = rows[4]->getHeight();
    EXPECT_EQ(rows[1]->getHeight(), oneLine) << "a long name takes one line";
    EXPECT_EQ(rows[3]->getHeight(), oneLine) << "control characters break no line";
    EXPECT_GT(rows[2]->getHeight(), oneLine);
    EXPECT_LT(rows[2]->getHeight(), 4 * (oneLine - 3)) << "a note ends after three lines";
    EXPECT_LT(view->list()->getHeight(), 352) << "the whole list fits the panel";
    expectGolden(*view, "preset-browser-bounded-rows-" + themeName());
}

INSTANTIATE_TEST_SUITE_P(Themes, PresetBrowserNotice, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Dark" : "Light"; });

class PresetBrowserNoticeRightToLeft : public PresetBrowserNotice
{
};

// In Arabic the notice reads from the right: the mark in the right-hand
// column, the lines and the path set against the right edge.
TEST_P(PresetBrowserNoticeRightToLeft, ArabicRunsFromTheRight)
{
    lookAndFeel->mLookAndFeel.setTheme(theme());
    start(junk);
    auto view = openView(kArabic);
    const auto& notice = view->list()->notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->rightToLeft());
    const Picture p = paintView(*view, backdrop());
    const int top = view->getLocalPoint(notice.get(), juce::Point<int>()).y;
    EXPECT_EQ(marksIn(p, 2, top + 12, 26, top + 28), 0) << "no mark on the left";
    EXPECT_GT(marksIn(p, 490 - 8 - 26, top + 12, 490 - 8 - 2, top + 28), 20) << "the mark on the right";
    expectGolden(*view, "preset-browser-notice-ar-" + themeName());
}

INSTANTIATE_TEST_SUITE_P(Themes, PresetBrowserNoticeRightToLeft, ::testing::Values(0),
                         [](const auto&) { return "Light"; });
