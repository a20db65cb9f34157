// The browser with files a user would trip over, drawn in the faces the
// product installs and with the translations file it installs: the notice
// about an unreadable user presets file (light, dark, and right to left in
// Arabic), rows whose names and notes are outsized or hold control
// characters, direction overrides or emoji. Compared with goldens within the
// stated tolerance; the PNGs are also written for a person to look at
// (MRV_PICTURE_DIR).
#include "InstalledTextFonts.h"
#include "PresetBrowserFixture.h"
#include "PresetBrowserPicture.h"

#include <ProductConstants.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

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

// A row of the picture, as wide as the list's rows.
std::vector<uint32_t> rowPixels(const Picture& p, KelPresetView& view, const KelPresetElement& row)
{
    const juce::Point<int> at = view.getLocalPoint(&row, juce::Point<int>());
    std::vector<uint32_t> pixels;
    for (int y = at.y; y < at.y + row.getHeight(); ++y)
        for (int x = at.x; x < at.x + row.getWidth(); ++x)
            pixels.push_back(p.at(x, y));
    return pixels;
}

// Whether two rows look the same: no channel apart by more than 2 (glyphs
// placed by sums taken in another order may land a rounding away).
bool looksSame(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)) > 2)
                return false;
    return true;
}

// Pixels of a row in a colour of their own: neither the text's grey nor the panel's.
int colouredPixels(const std::vector<uint32_t>& pixels)
{
    int count = 0;
    for (uint32_t c : pixels)
    {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        count += std::max({r, g, b}) - std::min({r, g, b}) > 60 ? 1 : 0;
    }
    return count;
}

// Each row's name keeps to itself: an override inside it turns only the name
// around (never its note or the separator), control characters leave no
// indent, and emoji with skin tones, flags, keycaps and joiners are drawn in
// colour. Each odd row looks exactly as the plain row beside it that shows
// what the user should see.
TEST_P(PresetBrowserNotice, ANameKeepsToItsOwnRow)
{
    lookAndFeel->mLookAndFeel.setTheme(theme());
    const std::string user =
        R"({"PW3X": {"sections": [{"section": "User", "presets": [)"s
        + R"({"name": "\u202eetov", "uuid": "u-1", "note": "the note"},)"
        + R"({"name": "vote", "uuid": "u-2", "note": "the note"},)"
        + R"({"name": "\t\n\u0007Indented\r\n", "uuid": "u-3", "note": "\nnote\t"},)"
        + R"({"name": "Indented", "uuid": "u-4", "note": "note"},)"
        + R"({"name": "Kick 👍🏽🇫🇷🎛 1️⃣ 👨‍👩‍👧", "uuid": "u-5", "note": "🙂 loud"},)"
        + R"({"name": "صوت دافئ", "uuid": "u-6", "note": "warm pad"}]}]}})";
    start(user);
    store->loadPresetById("u-6"); // the user section open, the current row the last
    auto view = openView();
    const auto& rows = view->list()->headers()[0]->rows();
    ASSERT_EQ(rows.size(), 6u);
    const Picture p = paintView(*view, backdrop());
    EXPECT_TRUE(looksSame(rowPixels(p, *view, *rows[0]), rowPixels(p, *view, *rows[1])))
        << "the override turned more than the name around";
    EXPECT_TRUE(looksSame(rowPixels(p, *view, *rows[2]), rowPixels(p, *view, *rows[3]))) << "control characters showed";
    EXPECT_GT(colouredPixels(rowPixels(p, *view, *rows[4])), 300) << "the emoji are not in colour";
    expectGolden(*view, "preset-browser-names-" + themeName());
}

INSTANTIATE_TEST_SUITE_P(Themes, PresetBrowserNotice, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 1 ? "Dark" : "Light"; });

class PresetBrowserWithoutColourFonts : public PresetBrowserNotice
{
};

// Where no colour emoji font is installed, each emoji, with whatever joins or
// modifies it, shows as one replacement mark: exactly as a name written with
// those marks. (A font configuration of the test's own leaves colour fonts
// out; fonts are looked up once per process, and each test runs in its own.)
TEST_P(PresetBrowserWithoutColourFonts, EachEmojiIsOneMark)
{
    namespace fs = std::filesystem;
    const fs::path config = fixedFolder.getChildFile("fonts.conf").getFullPathName().toStdString();
    fs::create_directories(config.parent_path());
    std::ofstream(config) << R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><pattern><patelt name="color"><bool>true</bool></patelt></pattern></rejectfont></selectfont>
</fontconfig>
)";
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const std::string user =
        R"({"PW3X": {"sections": [{"section": "User", "presets": [)"s
        + R"({"name": "Kick 👍🏽🇫🇷🎛 1️⃣ 👨‍👩‍👧 😀", "uuid": "u-1"},)"
        + R"({"name": "Kick \ufffd\ufffd\ufffd \ufffd \ufffd \ufffd", "uuid": "u-2"},)"
        + R"({"name": "Current", "uuid": "u-3"}]}]}})";
    start(user);
    store->loadPresetById("u-3"); // the user section open, neither row highlighted
    auto view = openView();
    const auto& rows = view->list()->headers()[0]->rows();
    ASSERT_EQ(rows.size(), 3u);
    const Picture p = paintView(*view, backdrop());
    save(p, "preset-browser-names-without-emoji-font");
    EXPECT_EQ(colouredPixels(rowPixels(p, *view, *rows[0])), 0);
    EXPECT_TRUE(looksSame(rowPixels(p, *view, *rows[0]), rowPixels(p, *view, *rows[1])))
        << "an emoji drew as more than one mark, or as something else";
    ::unsetenv("FONTCONFIG_FILE");
}

INSTANTIATE_TEST_SUITE_P(Themes, PresetBrowserWithoutColourFonts, ::testing::Values(0),
                         [](const auto&) { return "Light"; });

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
