// The window where its environment went wrong: a translations file that is
// missing or broken, installed fonts that are missing or not fonts, and a
// preference folder that cannot be written. Each window must open, draw,
// switch a control on a click and open its menu, and show the documented
// fallback: nothing merged (the English drawings kept, other languages
// without entries), the system's default face in place of the installed
// fonts, and the preferences' defaults with the session's changes kept in
// memory and nothing written. Fonts and the preference store are read once
// per process, so each of those cases is a test of its own (CTest runs every
// test in a process of its own).
#include "EditorFixture.h"
#include "ShownMenuWindow.h"

#include <KeDrawingJSON.h>
#include <KelFonts.h>
#include <KelLanguage.h>
#include <KelTextStyle.h>
#include <ParameterIndex.h>
#include <ProductConstants.h>
#include <ProductRelease.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

std::string gzipped(const std::string& text)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, 6, 31);
        zip.write(text.data(), text.size());
    }
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> entriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class DegradedWindow : public EditorFixture
{
protected:
    // Points every data folder at this test's own, so nothing installed on the machine is found.
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped())
            return;
        const char* dirs = std::getenv("XDG_DATA_DIRS");
        if (dirs != nullptr)
            oldDataDirs = dirs;
        fs::create_directories(preferenceFolder.data().parent_path() / "no-shared-data");
        ::setenv("XDG_DATA_DIRS", (preferenceFolder.data().parent_path() / "no-shared-data").c_str(), 1);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        mrvtest::dispatchPendingMessages();
        if (oldDataDirs)
            ::setenv("XDG_DATA_DIRS", oldDataDirs->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_DIRS");
    }

    // The window drew a frame, a click through its peer switches the bass
    // filter, and the window's menu opens in a window of its own.
    static void expectWindowWorks(KelAudioProcessor& owner, KelAudioProcessorEditor& editor)
    {
        ASSERT_TRUE(waitForFirstFrame(editor));
        EXPECT_EQ(editor.renderState(), KelAudioProcessorEditor::rendering);

        juce::KelAudioParameter& bassSwitch = *owner.mParameters[ParameterIndex::bassOn];
        const float before = bassSwitch.getValue();
        KelControl& control = *editor.controls()[ParameterIndex::bassOn];
        const juce::Point<float> centre =
            editor.getLocalPoint(&control, control.getLocalBounds().getCentre()).toFloat();
        juce::ComponentPeer& peer = *editor.getPeer();
        const juce::int64 now = juce::Time::currentTimeMillis();
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre,
                              juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                              juce::MouseInputSource::defaultPressure, 0.0f, now);
        peer.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, centre, juce::ModifierKeys(),
                              juce::MouseInputSource::defaultPressure, 0.0f, now + 60);
        EXPECT_TRUE(mrvtest::dispatchUntil([&] { return bassSwitch.getValue() != before; }))
            << "a click on the bass switch changed nothing";

        // A menu closes at once while no window of the process has had the focus.
        editor.toFront(true);
        editor.showParameterMenu({4, 4}, nullptr);
        EXPECT_TRUE(mrvtest::dispatchUntil([&] { return mrvtest::shownMenuWindow(editor) != nullptr; })) << "no menu opened";
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE(mrvtest::dispatchUntil([&] { return editor.hitTest(5, 5); }));
    }

    fs::path installedPath(const char* relative) const { return preferenceFolder.data() / relative; }

    std::optional<std::string> oldDataDirs;
};

struct TranslationsCase
{
    const char* name;
    std::string file; // the file's bytes; empty for no file
    bool merges;      // the Korean group labels arrive
};

TEST_F(DegradedWindow, ABrokenOrMissingTranslationsFileLeavesTheEnglishDocument)
{
    const json embedded = *KeDrawingJSON().document();
    ASSERT_TRUE(embedded.contains("clump-labels"));
    ASSERT_FALSE(embedded["clump-labels"].contains("ko")) << "the embedded document is English only";
    json korean;
    korean["clump-labels"]["ko"] = embedded["clump-labels"]["en"];
    const std::string good = gzipped(korean.dump());

    const TranslationsCase cases[] = {
        {"missing", "", false},
        {"not gzip", "these are not the translations you are looking for", false},
        {"truncated", good.substr(0, good.size() * 2 / 3), false},
        {"gzip of garbage", gzipped("{\"clump-labels\": {\"ko\": [1, 2,"), false},
        {"not an object", gzipped("[\"clump-labels\", 1, 2]"), false},
        {"wrong types", gzipped(R"({"clump-labels": ["ko"], "param-labels": 7, "bg": {"ko": []},
                                     "param-string-translations": {"0": "zero"}})"),
         false},
        {"valid (the check itself)", good, true},
    };
    KelUserPrefs().language.set(KelLanguage::Korean);
    std::weak_ptr<KeDrawingJSON> previous;
    for (const TranslationsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(previous.expired()) << "the last case's document outlived its window";
        fs::remove(installedPath(translationsRelativePath));
        if (!c.file.empty())
            writeFile(installedPath(translationsRelativePath), c.file);

        KelAudioProcessor owner{PassThroughDspHost::make};
        {
            auto editor = std::make_unique<KelAudioProcessorEditor>(owner);
            editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible(true);
            ASSERT_EQ(editor->getLanguageInEffect(), KelLanguage::Korean);
            expectWindowWorks(owner, *editor);

            const std::shared_ptr<KeDrawingJSON> live = KeDrawingJSON::getInstance();
            previous = live;
            const KeDrawingJSON::Document document = live->document();
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(drawingEntry(*document, {"clump-labels", "ko"}).is_array(), c.merges);
            EXPECT_EQ(drawingEntry(*document, {"clump-labels", "en"}), embedded["clump-labels"]["en"]);
            if (!c.merges)
            {
                EXPECT_TRUE(*document == embedded) << "a broken file changed the document";
            }
        }
        mrvtest::dispatchPendingMessages();
    }
}

// Ids drawn with the installed variable text font and the second installed face.
constexpr KelFontId installedFontIds[] = {0, 1, 2, 7, 8, 9, 10, 11, 13};
constexpr KelFontId embeddedFontIds[] = {3, 6, 12};

void expectFallbackFaces()
{
    for (KelFontId id : installedFontIds)
    {
        EXPECT_EQ(typefaceForFontId(id), nullptr) << "font id " << id;
        // A style on it draws in the system's default face: the text still has a width.
        const KelTextStyle style(id, SK_ColorBLACK, 0, SK_ColorBLACK, 0, 14.0f);
        EXPECT_GT(style.font.measureText("Bass 120 Hz", 11, SkTextEncoding::kUTF8), 20.0f) << "font id " << id;
    }
    for (KelFontId id : embeddedFontIds)
        EXPECT_NE(typefaceForFontId(id), nullptr) << "embedded font id " << id;
}

TEST_F(DegradedWindow, WithoutInstalledFontsTextDrawsInTheSystemFace)
{
    EXPECT_TRUE(findInstalledFontFiles().textVariable.empty());
    EXPECT_TRUE(findInstalledFontFiles().text2.empty());
    expectFallbackFaces();
    auto editor = openEditor(true);
    expectWindowWorks(processor, *editor);
}

TEST_F(DegradedWindow, InstalledFontFilesThatAreNoFontsGiveTheSameFallback)
{
    writeFile(installedPath(textFontRelativePath), "OTTO but not really a font");
    writeFile(installedPath(text2FontRelativePath), std::string(4096, '\0'));
    EXPECT_FALSE(findInstalledFontFiles().textVariable.empty());
    expectFallbackFaces();
    auto editor = openEditor(true);
    expectWindowWorks(processor, *editor);
}

class UnwritablePreferences : public DegradedWindow
{
protected:
    // Opens a window on the blocked folder: every preference at its default,
    // the window working, and two changes made through the window that hold
    // in it and in the next window of the session although nothing was written.
    void expectDefaultsAndChangesInMemory()
    {
        {
            auto editor = openEditor(true);
            for (const auto& [id, preference] : editor->preferences().prefs)
                EXPECT_EQ(preference->currentValueText(), preference->valueText(preference->defaultValue()))
                    << preference->key();
            expectWindowWorks(processor, *editor);
            editor->setDarkMode(int(KelUserPrefs::DarkMode::on));
            editor->setGranularity(int(KelUserPrefs::Granularity::coarse));
            EXPECT_TRUE(editor->effectiveDark());
            EXPECT_EQ(editor->preferences().granularity.value, KelUserPrefs::Granularity::coarse);
        }
        mrvtest::dispatchPendingMessages();
        auto next = openEditor(true);
        EXPECT_EQ(next->preferences().darkMode.value, KelUserPrefs::DarkMode::on);
        EXPECT_EQ(next->preferences().granularity.value, KelUserPrefs::Granularity::coarse);
        EXPECT_TRUE(next->effectiveDark());
        expectWindowWorks(processor, *next);
    }

    fs::path folder() const { return preferenceFolder.config() / "Mervane"; }
};

TEST_F(UnwritablePreferences, AFileWhereTheFolderShouldBe)
{
    ASSERT_FALSE(fs::exists(folder())) << "something wrote preferences before the window opened";
    writeFile(folder(), "not a folder");
    expectDefaultsAndChangesInMemory();
    EXPECT_EQ(entriesOf(preferenceFolder.config()), std::vector<std::string>{"Mervane"});
    std::ifstream in(folder());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");
}

TEST_F(UnwritablePreferences, AFolderWithoutWritePermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder; the file-in-the-way case covers root";
    ASSERT_FALSE(fs::exists(folder())) << "something wrote preferences before the window opened";
    fs::create_directories(folder());
    ASSERT_EQ(::chmod(folder().c_str(), 0500), 0);
    expectDefaultsAndChangesInMemory();
    EXPECT_TRUE(entriesOf(folder()).empty()) << "a file was left in the read-only folder";
    ::chmod(folder().c_str(), 0700);
}
} // namespace
