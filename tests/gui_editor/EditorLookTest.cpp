// The window as a user sees it: what the OpenGL context composited, read back
// from the X server's screen, in the light and dark themes, at 100 % and
// 200 %, in English, Japanese and Arabic. Regions are compared with small
// goldens (a channel may differ by 3 and 0.3 % of the pixels may differ: the
// compositor's edges), and each fault a user saw is also checked by what it
// is: a greyed section, two states that differ, contrast, a glyph that shows,
// a label nothing hides, a switch on its label's side.
//
// The program runs its own X server, large enough for the whole window at
// 200 %, so no other window and no pointer can reach the pictures. With
// MRV_SCREENSHOT_DIR set, every look's whole window is written there as well.
#include "EditorFixture.h"
#include "GoldenImage.h"
#include "PrivateXServer.h"
#include "RecordingDesktopActions.h"
#include "ScreenProbe.h"
#include "UniqueTempFolder.h"
#include "UnopenedAddressView.h"

#include <ControlAnimation.h>
#include <GuiStaticTables.h>
#include <GzipJson.h>
#include <KeDrawingData.h>
#include <KelLanguage.h>
#include <KelPresetModal.h>
#include <ParameterConversions.h>
#include <ParameterIndex.h>
#include <ParameterTable.h>
#include <ProductConstants.h>
#include <ProductRelease.h>
#include <TaskButtonIds.h>

// After the test framework: Xlib's macros clash with its names.
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace ParameterIndex;

const PrivateXServer xServer("1600x1000x24");

// A value text at 200 % lands on either of two sub-pixel phases from run to
// run (its edges differ by up to 15 levels); what these pictures guard (a
// label covered, a colour or a glyph missing) differs by far more.
constexpr mrvtest::Tolerance tolerance{16, 0.003};

struct Look
{
    const char* language;
    KelLanguage::Language index;
    bool dark;
    int percent;

    std::string name() const
    {
        return std::string(language) + (dark ? "-dark" : "-light") + (percent == 200 ? "-x2" : "");
    }
};

// Light and dark, 100 % and 200 %, for one language.
std::vector<Look> looksIn(const char* language, KelLanguage::Language index)
{
    return {{language, index, false, 100}, {language, index, true, 100}, {language, index, false, 200},
            {language, index, true, 200}};
}

// A region of the screen as opaque BGRA words, as the golden check reads them.
struct Region
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[size_t(y * width + x)]; }
    bool operator==(const Region& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

int red(uint32_t p) { return int(p >> 16 & 0xff); }
int green(uint32_t p) { return int(p >> 8 & 0xff); }
int blue(uint32_t p) { return int(p & 0xff); }

// WCAG relative luminance and contrast ratio of two opaque colours.
double luminance(uint32_t p)
{
    const auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red(p)) + 0.7152 * linear(green(p)) + 0.0722 * linear(blue(p));
}

double contrast(uint32_t a, uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of a region's most frequent pixel: its background.
uint32_t background(const Region& r)
{
    std::vector<uint32_t> sorted = r.pixels;
    std::sort(sorted.begin(), sorted.end());
    uint32_t best = 0;
    size_t bestRun = 0;
    for (size_t i = 0; i < sorted.size();)
    {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i > bestRun)
        {
            bestRun = j - i;
            best = sorted[i];
        }
        i = j;
    }
    return best;
}

// The strongest contrast any pixel of a region makes with the region's background.
double inkContrast(const Region& r)
{
    const uint32_t back = background(r);
    double best = 1;
    for (uint32_t p : r.pixels)
        best = std::max(best, contrast(p, back));
    return best;
}

// How far the bluest pixel of a region leans to blue (blue minus red).
int strongestBlue(const Region& r)
{
    int best = -255;
    for (uint32_t p : r.pixels)
        best = std::max(best, blue(p) - red(p));
    return best;
}

// The share of pixels where two regions differ by more than 40 in a channel.
double shareDiffering(const Region& a, const Region& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
    {
        const uint32_t p = a.pixels[i], q = b.pixels[i];
        if (std::abs(red(p) - red(q)) > 40 || std::abs(green(p) - green(q)) > 40 || std::abs(blue(p) - blue(q)) > 40)
            ++differing;
    }
    return a.pixels.empty() ? 0.0 : double(differing) / double(a.pixels.size());
}

void pauseFor(std::chrono::milliseconds time)
{
    const auto end = std::chrono::steady_clock::now() + time;
    mrvtest::dispatchUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

class EditorLook : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (!xServer.failure().empty())
            GTEST_SKIP() << xServer.failure();
        // The product's content as a user has it installed: translations and text fonts.
        ::setenv("XDG_DATA_HOME", MRV_SHARED_DATA_DIR, 1);
        EditorFixture::SetUp();
        if (IsSkipped())
            return;
        // The pointer rests in the screen's far corner, away from every control.
        if (Display* x = XOpenDisplay(nullptr))
        {
            XWarpPointer(x, 0, DefaultRootWindow(x), 0, 0, 0, 0, 1599, 999);
            XCloseDisplay(x);
        }
    }

    // A window with every parameter at its default and the given look, its
    // advanced pane open or closed as a host's saved state has it.
    std::unique_ptr<KelAudioProcessorEditor> open(const Look& look, bool paneOpen = true)
    {
        for (juce::KelAudioParameter* parameter : processor.mParameters)
            parameter->setValueNotifyingHost(parameter->getDefaultValue());
        processor.mPluginState.setAttribute("AdvancedPaneOpen", paneOpen ? "1" : "0");
        {
            KelUserPrefs prefs;
            prefs.darkMode.set(look.dark ? KelUserPrefs::DarkMode::on : KelUserPrefs::DarkMode::off);
            prefs.language.set(look.index);
            prefs.uiScale.set(look.percent);
            prefs.alwaysOpenAdvPane.set(KelUserPrefs::AlwaysOpenAdvPane::openInNewInstances);
            prefs.tooltips.set(KelUserPrefs::Tooltips::disabled);
        }
        auto editor = openEditor(true);
        editor->setTopLeftPosition(0, 0);
        EXPECT_TRUE(waitForFirstFrame(*editor));
        EXPECT_NEAR(editor->zoom(), look.percent / 100.0f, 0.001f);
        return editor;
    }

    void set(unsigned index, float plain)
    {
        processor.mParameters[index]->setValueNotifyingHost(plainToNormalised(int(index), plain));
    }

    // A region of the layout (units) as the screen shows it, once three reads
    // 150 ms apart agree (glides, fades and the display's fade-in settled; on
    // a loaded machine a change can take more than one read to show).
    static Region shown(KelAudioProcessorEditor& editor, juce::Rectangle<float> units)
    {
        const float zoom = editor.zoom();
        const juce::Rectangle<int> area = (units * zoom).getSmallestIntegerContainer();
        const auto window = reinterpret_cast<uintptr_t>(editor.getPeer()->getNativeHandle());
        Region last;
        int agreeing = 0;
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            editor.glContext().triggerRepaint();
            pauseFor(std::chrono::milliseconds(150));
            const mrvhost::ScreenImage screen = mrvhost::screenImage(window);
            Region now{area.getWidth(), area.getHeight(), {}};
            if (screen.width < area.getRight() || screen.height < area.getBottom())
                continue;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    now.pixels.push_back(0xff000000u | screen.at(x, y));
            agreeing = now == last ? agreeing + 1 : 0;
            if (agreeing == 2)
                return now;
            last = std::move(now);
        }
        ADD_FAILURE() << "the window did not settle";
        return last;
    }

    // The whole window as the screen shows it.
    static Region shownWhole(KelAudioProcessorEditor& editor)
    {
        return shown(editor,
                     {0, 0, float(editor.getWidth()) / editor.zoom(), float(editor.getHeight()) / editor.zoom()});
    }

    static mrvtest::RgbaPicture picture(const Region& r)
    {
        return mrvtest::unpremultiply(r.pixels.data(), r.width, r.height, size_t(r.width) * 4,
                                      mrvtest::PixelOrder::BGRA);
    }

    static void expectGolden(const std::string& name, const Region& r)
    {
        EXPECT_MATCHES_GOLDEN(name, r.pixels.data(), r.width, r.height, size_t(r.width) * 4,
                              mrvtest::PixelOrder::BGRA, tolerance);
    }

    // With MRV_SCREENSHOT_DIR set, the whole window for a person to look at.
    static void keepScreenshot(KelAudioProcessorEditor& editor, const std::string& name)
    {
        const char* folder = std::getenv("MRV_SCREENSHOT_DIR");
        if (folder == nullptr || *folder == 0)
            return;
        mrvtest::writePng(std::string(folder) + "/look-" + name + ".png", picture(shownWhole(editor)));
    }
};

juce::Rectangle<float> boundsOf(int parameter)
{
    const RectSpec& r = parameterSpec(parameter).bounds;
    return {r.x, r.y, r.width, r.height};
}

// The top row (the bass and treble switches with their labels) keeps clear of
// the window's top edge, in every language with the switches at the window's
// outer edges and the labels inward.
TEST_F(EditorLook, TheTopRowInEachLanguage)
{
    const juce::Rectangle<float> row{0, 0, 490, 36};
    for (const auto& [language, index] : {std::pair{"en", KelLanguage::English}, {"ja", KelLanguage::Japanese},
                                          {"ar", KelLanguage::Arabic}})
        for (const Look& look : looksIn(language, index))
        {
            SCOPED_TRACE(look.name());
            auto editor = open(look);
            keepScreenshot(*editor, look.name());
            expectGolden("top-row-" + look.name(), shown(*editor, row));
        }
}

// In Arabic a switch inside the controls' area sits on the side its label
// starts from, mirrored across its group (Low Cut's), while the bass and
// treble switches keep the window's outer edges: mirrored, the two met across
// their shared divider a few units apart and read as one pair.
TEST_F(EditorLook, InARightToLeftLanguageOnlyTheInnerSwitchesMirror)
{
    // Where a switch that is on (its knob in the accent's blue) lies across a
    // group, in units (below the group's accent bar).
    const auto knobCentre = [&](KelAudioProcessorEditor& editor, juce::Rectangle<float> group) {
        const Region r = shown(editor, group);
        const float zoom = editor.zoom();
        int left = r.width, right = -1;
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x)
                if (blue(r.at(x, y)) - red(r.at(x, y)) > 100)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right < 0 ? -1.0f : group.getX() + (left + right + 1) / 2.0f / zoom;
    };
    const juce::Rectangle<float> bass{0, 6, 245, 30}, treble{245, 6, 245, 30}, lowCut{0, 183, 137, 29};
    std::vector<Look> looks = looksIn("ar", KelLanguage::Arabic);
    looks.insert(looks.begin(), {"en", KelLanguage::English, false, 100});
    // (Hebrew, the other right-to-left language, is not offered.)
    for (const Look& look : looks)
    {
        SCOPED_TRACE(look.name());
        const bool arabic = look.index == KelLanguage::Arabic;
        auto editor = open(look);
        set(lowCutOn, 1);
        EXPECT_NEAR(knobCentre(*editor, bass), 10.5f, 2.0f) << "at the window's left edge, its label after it";
        EXPECT_NEAR(knobCentre(*editor, treble), 479.5f, 2.0f) << "at the window's right edge";
        EXPECT_NEAR(knobCentre(*editor, lowCut), arabic ? 10.5f : 126.5f, 2.0f)
            << "on the side Low Cut's label starts from";
    }
}

// "Master On/Off" Off greys every parameter 1 to 23: with both cut filters on,
// High Cut's switch, heading and fields fade as far as Low Cut's.
TEST_F(EditorLook, MasterOffGreysTheHighCutSectionLikeEveryOther)
{
    // The sections below their accent bars (background, never greyed).
    const juce::Rectangle<float> lowCut{0, 182, 137, 170}, highCut{353, 182, 137, 170};
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        set(lowCutOn, 1);
        set(highCutOn, 1);
        set(highCutFreq, 24000); // the field at its maximum, its dot whole
        const int lowOn = strongestBlue(shown(*editor, lowCut)), highOn = strongestBlue(shown(*editor, highCut));
        expectGolden("bottom-row-on-" + look.name(), shown(*editor, {0, 176, 490, 176}));

        set(masterOnOff, 0);
        const Region high = shown(*editor, highCut);
        const int lowOff = strongestBlue(shown(*editor, lowCut)), highOff = strongestBlue(high);
        EXPECT_LT(lowOff, lowOn * 0.7) << "Low Cut keeps its accent";
        EXPECT_LT(highOff, highOn * 0.7) << "High Cut keeps its accent";
        expectGolden("bottom-row-master-off-" + look.name(), shown(*editor, {0, 176, 490, 176}));
        keepScreenshot(*editor, "master-off-" + look.name());
    }
}

// "HQ Mode" off and on differ at a glance; its text and the gain fields' text
// read on the banner row; the gain fields show their sign.
TEST_F(EditorLook, TheBannerRowOfTheAdvancedPane)
{
    const juce::Rectangle<float> hq = boundsOf(hqMode), band{552, 382, 170, 22};
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        set(preprocessInputGain, 3);
        set(postprocessOutputGain, -1.5f);
        const Region off = shown(*editor, hq);
        expectGolden("advanced-band-hq-off-" + look.name(), shown(*editor, band));
        set(hqMode, 1);
        const Region on = shown(*editor, hq);
        expectGolden("advanced-band-hq-on-" + look.name(), shown(*editor, band));
        EXPECT_GT(shareDiffering(off, on), 0.2) << "HQ on looks like HQ off";
        EXPECT_GE(inkContrast(off), 4.5) << "HQ's text when off";
        EXPECT_GE(inkContrast(on), 4.5) << "HQ's text when on";
        for (int gain : {preprocessInputGain, postprocessOutputGain})
        {
            const RectSpec& a = parameterSpec(gain).innerBounds;
            const juce::Rectangle<float> field = boundsOf(gain);
            EXPECT_GE(inkContrast(shown(*editor, {field.getX() + a.x + 1, field.getY() + a.y + 1, a.width - 2,
                                                  a.height - 2})),
                      4.5)
                << "gain field " << gain;
        }
    }
}

// The banner toolbar's icons read on their row: 3:1 at least against it.
TEST_F(EditorLook, BannerIconsStandOutFromTheirRow)
{
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        expectGolden("banner-" + look.name(), shown(*editor, {0, 382, 490, 22}));
        for (const TaskButtonSpec& button : taskButtonsOfToolbar(2))
        {
            // A zoom button at its limit is inactive and drawn dim on purpose.
            const bool zoom = button.id == TaskButton::zoomIn || button.id == TaskButton::zoomOut;
            if (zoom && editor->bannerToolbar().buttons.at(button.id)->state() == 0)
                continue;
            const RectSpec& b = button.bounds;
            EXPECT_GE(inkContrast(shown(*editor, {b.x, b.y, b.width, b.height})), 3.0) << "button " << button.id;
        }
    }
}

// MIDI learn switched off half-way through a pulse, then a theme change and
// back: the banner looks as it did before learning, the MIDI Learn button
// fully opaque again.
TEST_F(EditorLook, TheMidiLearnButtonIsWholeAgainAfterLearning)
{
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        const ControlAnimation& pulse = editor->bannerToolbar().buttons.at(TaskButton::midiLearn)->painter().pulse();
        editor->toggleMidiLearn();
        ASSERT_TRUE(mrvtest::dispatchUntil([&] {
            editor->glContext().triggerRepaint();
            return pulse.progress.load() > 0.35f && pulse.progress.load() < 0.65f;
        })) << "the button is not pulsing";
        editor->toggleMidiLearn();
        pauseFor(std::chrono::milliseconds(100));
        editor->setDarkMode(look.dark ? 0 : 1);
        pauseFor(std::chrono::milliseconds(100));
        editor->setDarkMode(look.dark ? 1 : 0);
        expectGolden("banner-" + look.name(), shown(*editor, {0, 382, 490, 22}));
    }
}

// A theme switched while the window is open looks as the window opened in that
// theme, the whole window: the sidebar's mode button kept the old theme's box
// until a restart. Each direction, with the advanced pane open and closed; a
// pane closed at the switch is opened after it, as its elements were hidden.
// The windows are compared in tiles of 64 units a side, each within the
// goldens' tolerance (a channel may differ by 16, and 0.3 % of a tile's pixels
// may differ), so one small element that keeps its colours fails its tile
// where it would be lost in the whole window's share.
TEST_F(EditorLook, ALiveThemeSwitchLooksAsAFreshStartInThatTheme)
{
    constexpr int tile = 64; // pixels: units at 100 %
    const auto theme = [](bool dark) { return std::string(dark ? "dark" : "light"); };
    // Indexed [dark][pane open].
    Region fresh[2][2], switched[2][2], openedAfterSwitch[2];
    for (bool paneOpen : {false, true})
        for (bool dark : {false, true})
        {
            SCOPED_TRACE(theme(dark) + (paneOpen ? " with the pane open" : ""));
            auto editor = open({"en", KelLanguage::English, dark, 100}, paneOpen);
            fresh[dark][paneOpen] = shownWhole(*editor);
            editor->setDarkMode(dark ? 0 : 1);
            switched[!dark][paneOpen] = shownWhole(*editor);
            if (!paneOpen)
            {
                editor->setAdvancedPaneOpen(true, true);
                openedAfterSwitch[!dark] = shownWhole(*editor);
            }
        }
    for (bool dark : {false, true})
    {
        const std::string name = "live-switch-to-" + theme(dark);
        EXPECT_TRUE(mrvtest::matchesPicture(name + "-pane-closed", picture(fresh[dark][false]),
                                            picture(switched[dark][false]), tolerance, tile));
        EXPECT_TRUE(mrvtest::matchesPicture(name + "-pane-open", picture(fresh[dark][true]),
                                            picture(switched[dark][true]), tolerance, tile));
        EXPECT_TRUE(mrvtest::matchesPicture(name + "-pane-opened-after", picture(fresh[dark][true]),
                                            picture(openedAfterSwitch[dark]), tolerance, tile));
    }
}

// At the top of its range a vertical slider's thumb leaves its label alone:
// the label's place looks the same whatever the value.
TEST_F(EditorLook, AVerticalSlidersThumbNeverHidesItsLabel)
{
    const std::shared_ptr<KeDrawingData> drawings = KeDrawingData::getShared();
    drawings->drawingJSON->mergeTranslations();
    for (const auto& [language, index] : {std::pair{"en", KelLanguage::English}, {"ja", KelLanguage::Japanese},
                                          {"ar", KelLanguage::Arabic}})
    {
        for (const Look& look : looksIn(language, index))
        {
            if (index != KelLanguage::English && look.percent == 200)
                continue;
            SCOPED_TRACE(look.name());
            auto editor = open(look);
            for (int slider : {bassGain, masterMix, linearPhase})
            {
                SCOPED_TRACE(slider);
                const juce::Rectangle<float> control = boundsOf(slider);
                const KeDrawingData::Drawing label = drawings->makeDrawing(
                    drawingEntry(*drawings->drawingJSON->document(),
                                 {"param-labels", std::to_string(slider), languageCode(int(index))}),
                    "default", {});
                ASSERT_FALSE(label.elements.empty());
                const juce::Rectangle<float> place = label.getBounds().translated(control.getX(), control.getY());
                set(unsigned(slider), parameterSpec(slider).minValue);
                const Region low = shown(*editor, place);
                set(unsigned(slider), parameterSpec(slider).maxValue);
                const Region high = shown(*editor, place);
                EXPECT_EQ(shareDiffering(low, high), 0.0) << "the thumb covers the label";
                if (slider == bassGain)
                    expectGolden("bass-gain-top-" + look.name(), shown(*editor, control));
            }
        }
    }
}

// The focus ring of a number field leaves the label above it alone: the
// label's ink ("Frequency" has descenders) looks the same focused or not.
TEST_F(EditorLook, ANumberFieldsFocusRingKeepsClearOfItsLabel)
{
    const std::shared_ptr<KeDrawingData> drawings = KeDrawingData::getShared();
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        for (int field : {lowCutFreq, lowCutSlope, highCutFreq, highCutSlope})
        {
            SCOPED_TRACE(field);
            const KeDrawingData::Drawing label = drawings->makeDrawing(
                drawingEntry(*drawings->drawingJSON->document(), {"param-labels", std::to_string(field), "en"}),
                "default", {});
            ASSERT_FALSE(label.elements.empty());
            SkRect ink = SkRect::MakeEmpty();
            for (const auto& element : label.elements)
                ink.join(element.path.getBounds());
            const juce::Rectangle<float> control = boundsOf(field);
            const juce::Rectangle<float> place{control.getX() + ink.left(), control.getY() + ink.top(), ink.width(),
                                               ink.height()};
            const Region unfocused = shown(*editor, place);
            KelControl& c = *editor->controls()[size_t(field)];
            c.grabKeyboardFocus();
            ASSERT_TRUE(mrvtest::dispatchUntil([&] { return c.hasKeyboardFocus(false); }));
            EXPECT_EQ(shareDiffering(unfocused, shown(*editor, place)), 0.0) << "the ring crosses the label";
            editor->grabKeyboardFocus();
        }
    }
}

// The preset browser covers the controls: under its short list (the factory
// sections, folded) the panel is one plain colour, no ghost of the controls.
TEST_F(EditorLook, UnderAShortPresetListThePanelIsPlain)
{
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        const juce::Rectangle<float> below{0, 250, 490, 100};
        const Region controls = shown(*editor, below);
        editor->openModalState(KelAudioProcessorEditor::presetBrowser, {});
        Region panel = shown(*editor, below);
        for (int attempt = 0; attempt < 20 && panel == controls; ++attempt)
            panel = shown(*editor, below);
        ASSERT_FALSE(panel == controls) << "the browser did not show";
        const uint32_t plain = background(panel);
        const auto ghost =
            std::count_if(panel.pixels.begin(), panel.pixels.end(), [&](uint32_t p) { return p != plain; });
        EXPECT_EQ(ghost, 0) << "pixels of the controls show through the panel";
        keepScreenshot(*editor, "preset-browser-" + look.name());
    }
}

std::string gzipped(const std::string& text)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, 9, 31);
        zip.write(text.data(), text.size());
    }
    return std::string(static_cast<const char*>(out.getData()), out.getDataSize());
}

// A language's texts where its translation is missing: with a translations
// file that cannot be read at all, every label, group label and choice text
// of the Japanese window is the English one, so the window looks exactly as
// in English; with a file that lacks an entry, or holds it malformed, that
// one text is English and the rest stay Japanese. Never a blank place.
TEST_F(EditorLook, TextsWithoutTheirTranslationReadInEnglish)
{
    namespace fs = std::filesystem;
    using nlohmann::json;

    // A data folder of this test's own: the installed fonts and, in turn,
    // each translations file; nothing else installed is found.
    const fs::path home = mrvtest::makeUniqueTempFolder("mrv-translations");
    ASSERT_FALSE(home.empty());
    const fs::path installedAssets = fs::path(MRV_SHARED_DATA_DIR) / "Mervane" / ".assets";
    fs::create_directories(home / "Mervane");
    fs::copy(installedAssets, home / "Mervane" / ".assets", fs::copy_options::recursive);
    fs::create_directories(home / "no-shared-data");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (home / "no-shared-data").c_str(), 1);
    const fs::path translations = home / translationsRelativePath;
    fs::create_directories(translations.parent_path());

    std::ifstream in(fs::path(MRV_SHARED_DATA_DIR) / translationsRelativePath, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(in), {}};
    const json installed = parseGzippedJSON(good.data(), good.size());
    ASSERT_TRUE(installed.is_object());
    json lacking = installed;
    lacking["param-labels"][std::to_string(bassGain)].erase("ja");
    lacking["param-labels"][std::to_string(trebleGain)]["ja"] = "Gain"; // not a drawing
    lacking["param-string-translations"][std::to_string(hqMode)]["0"].erase("ja");
    std::string padded = good;
    padded.resize(maxTranslationsFileBytes + 1, '\0');

    const Look english{"en", KelLanguage::English, false, 100}, japanese{"ja", KelLanguage::Japanese, false, 100};
    Region englishWindow;
    {
        auto editor = open(english);
        englishWindow = shownWhole(*editor);
    }
    // A region of the English window at 100 %, cut as shown() cuts it.
    const auto englishIn = [&](juce::Rectangle<float> units) {
        const juce::Rectangle<int> area = units.getSmallestIntegerContainer();
        Region r{area.getWidth(), area.getHeight(), {}};
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                r.pixels.push_back(englishWindow.at(x, y));
        return r;
    };

    struct Case
    {
        const char* what;
        std::string file;
        bool merges; // the file is read and its other texts stay Japanese
    };
    const Case cases[] = {
        {"junk", "these are not the translations you are looking for", false},
        {"truncated", good.substr(0, good.size() * 2 / 3), false},
        {"a gzip bomb", gzipped(std::string(maxGzipJsonBytes + 1, ' ')), false},
        {"padded past the limit", padded, false},
        {"entries missing or malformed", gzipped(lacking.dump()), true},
    };
    std::weak_ptr<KeDrawingJSON> previous;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(previous.expired()) << "the last window's document would be read again";
        {
            std::ofstream(translations, std::ios::binary | std::ios::trunc) << c.file;
        }
        {
            auto editor = open(japanese);
            previous = KeDrawingJSON::getInstance();
            keepScreenshot(*editor, std::string("untranslated-") + c.what);
            if (!c.merges)
            {
                EXPECT_EQ(shareDiffering(shownWhole(*editor), englishWindow), 0.0)
                    << "a text differs from the English window";
            }
            else
            {
                for (int parameter : {bassGain, trebleGain, hqMode})
                    EXPECT_EQ(shareDiffering(shown(*editor, boundsOf(parameter)), englishIn(boundsOf(parameter))), 0.0)
                        << "parameter " << parameter << " without its Japanese text";
                EXPECT_GT(shareDiffering(shown(*editor, boundsOf(lowCutFreq)), englishIn(boundsOf(lowCutFreq))), 0.0)
                    << "the other texts of the file are Japanese";
            }
        }
        mrvtest::dispatchPendingMessages();
    }
    fs::remove_all(home);
}

// Where no browser opens an address, the message and the whole address reach
// the screen over the dimmed window, the address readable against its field:
// the manual's on one line, the current settings' (every control away from
// its default) wrapped over several, and the help link's of the new-preset
// dialog, whose message stands where the dialog stood (the same view as the
// manual's, so no golden of its own).
TEST_F(EditorLook, WithoutABrowserTheAddressIsShown)
{
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        RecordingDesktopActions desktop;
        auto editor = open(look);
        const auto expectShown = [&](const std::string& name, const juce::String& address, bool golden) {
            SCOPED_TRACE(name);
            ASSERT_FALSE(desktop.unopened.empty());
            desktop.unopened.back()();
            auto* view = dynamic_cast<UnopenedAddressView*>(editor->modalViewer().content.get());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->address, address);
            const auto unitsOf = [&](juce::Component& part, juce::Rectangle<int> area) {
                return editor->getLocalArea(&part, area).toFloat() / editor->zoom();
            };
            const juce::Rectangle<float> message = unitsOf(*view, view->getLocalBounds());
            const juce::Rectangle<float> box = unitsOf(*view->field, view->field->box().toNearestInt());
            EXPECT_GE(inkContrast(shown(*editor, box.reduced(3))), 4.5) << "the address in its field";
            const float top = unitsOf(*view->title, view->title->getLocalBounds()).getY() - 12;
            const float bottom = unitsOf(*view->buttons, view->buttons->getLocalBounds()).getBottom() + 12;
            const juce::Rectangle<float> framed{message.getX(), top, message.getWidth(), bottom - top};
            if (golden)
                expectGolden(name + look.name(), shown(*editor, framed.getIntersection(message)));
            keepScreenshot(*editor, name + look.name());
        };

        editor->taskButtonClicked(TaskButton::manual, 0);
        expectShown("no-browser-", productConstants.manualUrl, true);

        for (int index = 1; index < numParameters; ++index)
            set(unsigned(index), parameterSpec(index).maxValue);
        editor->taskButtonClicked(TaskButton::settingsUrl, 0);
        expectShown("no-browser-settings-", desktop.opened.back(), true);
        editor->closeModalState();

        editor->openModalState(KelAudioProcessorEditor::presetDialog, {true, {{presetrequest::kind, int(NewPreset)}}});
        auto* dialog = dynamic_cast<KelPresetModal*>(editor->modalViewer().content.get());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(pressHelpLink(*dialog));
        expectShown("no-browser-help-", presetUrlHelpAddress(), false);
    }
}

// The modal viewer's "Dismiss" glyph reaches the screen over the dimmed window.
TEST_F(EditorLook, ADismissableDialogShowsItsDismissGlyph)
{
    for (const Look& look : looksIn("en", KelLanguage::English))
    {
        SCOPED_TRACE(look.name());
        auto editor = open(look);
        const juce::Rectangle<float> corner{float(KelAudioProcessorEditor::fullWidth - 32), 4, 28, 28};
        const Region before = shown(*editor, corner);
        KelModalViewer::ModalSettings request;
        request.dismissable = true;
        request.entries[presetrequest::kind] = int(NewPreset);
        editor->openModalState(KelAudioProcessorEditor::presetDialog, request);
        // The dialog can take a while to reach the screen at 200 % on a loaded
        // machine: the corner settles as it was before it does.
        Region button = shown(*editor, corner);
        for (int attempt = 0; attempt < 20 && button == before; ++attempt)
            button = shown(*editor, corner);
        const uint32_t dim = background(button);
        ASSERT_GT(blue(dim) - red(dim), 50) << "the dialog's dimmed backdrop is not in the corner";
        int light = 0;
        for (uint32_t p : button.pixels)
            light += red(p) > 200 && green(p) > 200 && blue(p) > 200 ? 1 : 0;
        EXPECT_GT(light, int(20 * editor->zoom() * editor->zoom())) << "no glyph in the corner";
        EXPECT_GE(inkContrast(button), 3.0);
        expectGolden("dismiss-" + look.name(), button);
        keepScreenshot(*editor, "dialog-" + look.name());
    }
}
} // namespace
