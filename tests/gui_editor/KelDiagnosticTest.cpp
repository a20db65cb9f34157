// The diagnostics report: its two forms run by run, the meter and latency
// texts, the styles of each kind of run; the submenu item's live figures,
// its click and confirmation; and the clipboard form read back from the
// system clipboard on the bare X display.
#include "DiagnosticTextCaches.h"
#include "KelDiagnostic.h"

#include "BareXDisplay.h"

#include <KelLookAndFeel.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Glues the run texts together with nothing between them, so each line break, label and colon in
// an expected string has to come from the runs themselves.
juce::String joined(const KelDiagnostic::Runs& runs)
{
    juce::String text;
    for (const auto& run : runs)
        text << run.text;
    return text;
}

// Matches a whole run exactly, not a part of one, and gives the first match or null. The pointer
// refers into the caller's runs, so those must stay alive while it is used.
const KelDiagnostic::TextRun* findRun(const KelDiagnostic::Runs& runs, const juce::String& text)
{
    for (const auto& run : runs)
        if (run.text == text)
            return &run;
    return nullptr;
}

// Sets the load directly, so no test depends on real measurement. The meter is shared because a
// test drops its own reference later to see what the open item does once the meter is gone.
std::shared_ptr<CPUUsage> meterAt(float load)
{
    auto meter = std::make_shared<CPUUsage>();
    meter->load.store(load);
    return meter;
}

// Facts are plain strings under string keys. The sample rate is in kHz and the latency in samples,
// so 24 at 48 gives the 0.5 ms seen in the expected texts. The preset counts and the preferences
// test are in here although the popup form leaves them out.
DiagnosticFacts popupFacts()
{
    return {{"architecture", "x86_64"}, {"version", "3.15.0"}, {"format", "LV2"},           {"sampleRate", "48"},
            {"bufferSize", "512"},      {"channels", "Stereo -> Stereo"}, {"latency", "24"}, {"scale", "1.50"},
            {"numFactoryPresets", "40"}, {"numUserPresets", "2"},          {"prefsTest", "Passed"}};
}

// Adds what only the clipboard form prints. The preferences value is a ready-made block of several
// lines that ends with its own line break, and it ends up in a single run.
DiagnosticFacts fullFacts()
{
    DiagnosticFacts facts = popupFacts();
    facts["daw"] = "Ardour";
    facts["setting"] = "https://mervane.example/plinth-wv/3.15.0?bg=3.5";
    facts["model"] = "ThinkPad T14";
    facts["os"] = "Linux 6.12.6 (Debian GNU/Linux 13 (trixie))";
    facts["processor"] = "AMD Ryzen 7 PRO 4750U";
    facts["cores"] = "8";
    facts["preferences"] = "Advanced Pane: Closed\nDark Mode: Auto\n";
    return facts;
}

// Comes from the build and not from the facts, so the Build line is filled in even when the facts
// are empty. It has to be a juce::String for the expected literals around it to be joined with +.
const juce::String build = MRV_BUILD_ID;
} // namespace

// Fixes the order and wording of every popup row. The two meters also show their different
// rounding: 12.34 reads 12.3% for DSP, while 0.9 reads < 1% for GPU.
TEST(DiagnosticReport, PopupFormReadsAsTheItemShowsIt)
{
    const auto runs = KelDiagnostic::getStyledText(popupFacts(), meterAt(12.34f), meterAt(0.9f), true);
    EXPECT_EQ(joined(runs), "Plinthwave Info\n"
                            "Architecture: x86_64\n"
                            "Build: " + build + "\n"
                            "Channels: Stereo -> Stereo\n"
                            "DSP Usage: 12.3%\n"
                            "GPU Usage: < 1%\n"
                            "Format: LV2\n"
                            "HiDPI: 1.50x\n"
                            "Latency: 24 (0.5 ms)\n"
                            "Max Buffer Size: 512\n"
                            "Version: 3.15.0\n"
                            "Click to Copy to Clipboard");
}

// The last argument, false, picks the clipboard form. It adds heading marks, sections separated by
// blank lines, and the DAW, preset, sample rate and settings lines.
TEST(DiagnosticReport, ClipboardFormIsAMarkdownDocument)
{
    const auto runs = KelDiagnostic::getStyledText(fullFacts(), meterAt(3.0f), meterAt(12.7f), false);
    EXPECT_EQ(joined(runs), "# Plinthwave Info\n"
                            "Architecture: x86_64\n"
                            "Build: " + build + "\n"
                            "Channels: Stereo -> Stereo\n"
                            "DSP Usage: 3.0%\n"
                            "GPU Usage: 12%\n"
                            "DAW: Ardour\n"
                            "Format: LV2\n"
                            "HiDPI: 1.50x\n"
                            "Latency: 24 (0.5 ms)\n"
                            "Max Buffer Size: 512\n"
                            "Presets: 40 (Factory), 2 (User)\n"
                            "Version: 3.15.0\n"
                            "Sample Rate: 48 kHz\n"
                            "Settings: https://mervane.example/plinth-wv/3.15.0?bg=3.5\n"
                            "\n"
                            "### System Info\n"
                            "Model: ThinkPad T14\n"
                            "OS: Linux 6.12.6 (Debian GNU/Linux 13 (trixie))\n"
                            "Processor: AMD Ryzen 7 PRO 4750U\n"
                            "Processor Cores: 8\n"
                            "\n"
                            "### Preferences\n"
                            "Advanced Pane: Closed\n"
                            "Dark Mode: Auto\n"
                            "\n"
                            "### Tests\n"
                            "Prefs Test: Passed\n");
    // The text that gets copied must be exactly the joined runs of the clipboard form, so the two
    // ways of producing it can't drift apart.
    EXPECT_EQ(KelDiagnostic::clipboardText(fullFacts(), meterAt(3.0f), meterAt(12.7f)), joined(runs));
}

// Files that could not be read: a row before the hint in the popup, a section
// of their own in the clipboard form; without them neither appears.
TEST(DiagnosticReport, FileProblemsHaveARowInThePopupAndASectionOnTheClipboard)
{
    // Two facts describe the same problem: the long one is a full line with its line break for the
    // clipboard section, the short one fits in a single popup row.
    DiagnosticFacts popup = popupFacts();
    popup["fileProblems"] = "User Presets: /u.json could not be read (not valid JSON)\n";
    popup["fileProblemsShort"] = "user presets unreadable";
    // Checking the end of the text also fixes the place of the row: after Version and directly
    // before the hint. Null meters are accepted here and only affect the usage lines.
    EXPECT_TRUE(joined(KelDiagnostic::getStyledText(popup, nullptr, nullptr, true))
                    .endsWith("Version: 3.15.0\nProblems: user presets unreadable\nClick to Copy to Clipboard"));

    DiagnosticFacts full = fullFacts();
    full["fileProblems"] = popup["fileProblems"];
    full["fileProblemsShort"] = popup["fileProblemsShort"];
    const juce::String clipboard = joined(KelDiagnostic::getStyledText(full, nullptr, nullptr, false));
    // The section stands between Preferences and Tests, and the surrounding text in the expected
    // string checks the blank lines on both sides.
    EXPECT_TRUE(clipboard.contains("Dark Mode: Auto\n\n### Files\nUser Presets: /u.json could not be read (not "
                                   "valid JSON)\n\n### Tests\n"))
        << clipboard;
    // The short text belongs to the popup only, even though both facts are present here.
    EXPECT_FALSE(clipboard.contains("Problems: "));

    // With neither fact set, both forms must leave out the row and the heading altogether, not
    // print them with a question mark as they do for other missing facts.
    for (const bool forPopup : {true, false})
    {
        const juce::String without = joined(KelDiagnostic::getStyledText(fullFacts(), nullptr, nullptr, forPopup));
        EXPECT_FALSE(without.contains("Problems") || without.contains("### Files"));
    }
}

TEST(DiagnosticReport, DroppedErrorsHaveARowInThePopupAndASectionOnTheClipboard)
{
    DiagnosticFacts popup = popupFacts();
    popup["droppedErrors"] = "2";
    popup["lastDroppedError"] = "paint callback: bad_alloc";
    // The popup gives only the count. The text of the last error is in the facts too but is left
    // for the clipboard section.
    EXPECT_TRUE(joined(KelDiagnostic::getStyledText(popup, nullptr, nullptr, true))
                    .endsWith("Version: 3.15.0\nErrors: 2 caught\nClick to Copy to Clipboard"));

    DiagnosticFacts full = fullFacts();
    full["droppedErrors"] = popup["droppedErrors"];
    full["lastDroppedError"] = popup["lastDroppedError"];
    const juce::String clipboard = joined(KelDiagnostic::getStyledText(full, nullptr, nullptr, false));
    // The count and the last error each get a line, and the section takes the same place between
    // Preferences and Tests as the one for file problems.
    EXPECT_TRUE(clipboard.contains("Dark Mode: Auto\n\n### Errors\nCaught: 2\nLast: paint callback: bad_alloc\n\n"
                                   "### Tests\n"))
        << clipboard;

    for (const bool forPopup : {true, false})
    {
        const juce::String without = joined(KelDiagnostic::getStyledText(fullFacts(), nullptr, nullptr, forPopup));
        EXPECT_FALSE(without.contains("Errors")) << forPopup;
    }
}

TEST(DiagnosticReport, MissingFactsReadAsQuestionMarksAndNeverFail)
{
    // An empty set of facts with null meters is the extreme case. Most rows keep their label and
    // show a question mark, units stay in place as in ?x, and the latency row disappears.
    const juce::String popup = joined(KelDiagnostic::getStyledText({}, nullptr, nullptr, true));
    EXPECT_EQ(popup, "Plinthwave Info\n"
                     "Architecture: ?\n"
                     "Build: " + build + "\n"
                     "Channels: ?\n"
                     "DSP Usage: Loading...\n"
                     "GPU Usage: Loading...\n"
                     "Format: ?\n"
                     "HiDPI: ?x\n"
                     "Max Buffer Size: ?\n"
                     "Version: ?\n"
                     "Click to Copy to Clipboard");
    const juce::String clipboard = joined(KelDiagnostic::getStyledText({}, nullptr, nullptr, false));
    EXPECT_TRUE(clipboard.contains("Presets: ? (Factory), ? (User)\n"));
    EXPECT_TRUE(clipboard.contains("Sample Rate: ? kHz\n"));
    EXPECT_TRUE(clipboard.contains("### Preferences\n?\n"));

    // The latency line needs both the rate and the latency.
    DiagnosticFacts noRate = popupFacts();
    // Removing only the rate leaves a latency of 24 samples that can't be turned into
    // milliseconds, so the whole line goes instead of showing half a figure.
    noRate.erase("sampleRate");
    EXPECT_FALSE(joined(KelDiagnostic::getStyledText(noRate, nullptr, nullptr, true)).contains("Latency"));
}

// Uses the full facts on purpose: a line missing from the popup is then missing because of the
// form, not because its fact was absent.
TEST(DiagnosticReport, EachFormKeepsToItsOwnLines)
{
    const juce::String popup = joined(KelDiagnostic::getStyledText(fullFacts(), nullptr, nullptr, true));
    // The single # catches a heading mark of any level, since none of these facts contains that
    // character.
    for (const char* absent : {"DAW: ", "Presets: ", "Sample Rate: ", "Settings: ", "#"})
        EXPECT_FALSE(popup.contains(absent)) << absent;
    const juce::String clipboard = joined(KelDiagnostic::getStyledText(fullFacts(), nullptr, nullptr, false));
    EXPECT_TRUE(clipboard.startsWith("# Plinthwave Info\n"));
    EXPECT_FALSE(clipboard.contains("Click to Copy"));
}

// Labels and values are separate runs, which is why "Architecture: " and "x86_64" can be looked up
// and checked apart.
TEST(DiagnosticReport, RunsCarryTheirKindsStyles)
{
    const auto runs = KelDiagnostic::getStyledText(fullFacts(), nullptr, nullptr, false);
    struct Case
    {
        const char* text;
        int32_t fontId, justification;
    };
    // Headings use font 1 with justification 1, labels font 0 and values font 2. The milliseconds
    // share font 1 with the headings but keep justification 0, and the preferences block is styled
    // like a label.
    const Case cases[] = {
        {"# Plinthwave Info\n", 1, 1}, {"### System Info\n", 1, 1}, {"Architecture: ", 0, 0},
        {"x86_64", 2, 0},              {" (0.5 ms)", 1, 0},        {"Advanced Pane: Closed\nDark Mode: Auto\n", 0, 0},
    };
    for (const Case& c : cases)
    {
        const auto* run = findRun(runs, c.text);
        // Has to be an assertion that ends the test, because the lines below read through the
        // pointer.
        ASSERT_NE(run, nullptr) << c.text;
        EXPECT_EQ(run->style.fontId, c.fontId) << c.text;
        EXPECT_EQ(run->style.justification, c.justification) << c.text;
        EXPECT_EQ(run->style.size, 14.0f);
        EXPECT_EQ(run->style.fillColour, 0xff000000u);
    }
    // Takes a copy of the last run, since the returned runs are destroyed at the end of this
    // statement and a reference would dangle.
    const auto hint = KelDiagnostic::getStyledText({}, nullptr, nullptr, true).back();
    EXPECT_EQ(hint.text, "Click to Copy to Clipboard");
    EXPECT_EQ(hint.style.fontId, 1);
    EXPECT_EQ(hint.style.justification, 1);
}

TEST(DiagnosticReport, MeterTexts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::tuple<float, const char*, const char*> cases[] = {
        {-1.0f, "Loading...", "Loading..."}, {nan, "Loading...", "Loading..."}, {0.0f, "0.0%", "< 1%"},
        {0.04f, "0.0%", "< 1%"},             {0.9f, "0.9%", "< 1%"},           {1.0f, "1.0%", "1%"},
        {12.7f, "12.7%", "12%"},             {12.75f, "12.8%", "12%"},         {250.0f, "250.0%", "250%"},
    };
    for (const auto& [load, dsp, gpu] : cases)
    {
        CPUUsage meter;
        meter.load.store(load);
        EXPECT_EQ(KelDiagnostic::dspUsageText(&meter), dsp) << load;
        EXPECT_EQ(KelDiagnostic::gpuUsageText(&meter), gpu) << load;
    }
    // A null meter reads the same as one that has not measured yet.
    EXPECT_EQ(KelDiagnostic::dspUsageText(nullptr), "Loading...");
    EXPECT_EQ(KelDiagnostic::gpuUsageText(nullptr), "Loading...");
}

TEST(DiagnosticReport, LatencyMilliseconds)
{
    // Samples divided by kHz gives milliseconds. From 1 ms up the result is a whole number: 512 /
    // 48 = 10.67 reads 11. Below that it has just enough decimals to reach the first nonzero digit
    // before rounding: 4.752 / 48 = 0.099 needs two and reads 0.10, and 0.0001 / 48 needs six.
    // Zero samples read 0, but a zero rate reads as a question mark and is never divided by.
    const std::tuple<double, double, const char*> cases[] = {
        {24, 48, "0.5"},  {1, 50, "0.02"},   {4.752, 48, "0.10"}, {512, 48, "11"},
        {48, 48, "1"},    {0, 48, "0"},      {72, 48, "2"},       {1, 44.1, "0.02"},
        {0.0001, 48, "0.000002"},            {10, 0, "?"},        {0, 0, "?"},
    };
    for (const auto& [samples, rate, text] : cases)
        EXPECT_EQ(KelDiagnostic::latencyMillisecondsText(samples, rate), text) << samples << " at " << rate;
}

namespace
{
class DiagnosticItem : public ::testing::Test
{
protected:
    // Member order matters: the display is set up before JUCE starts and goes after it has shut
    // down, and the look and feel lives only while JUCE is running.
    BareXDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    KelLookAndFeel lookAndFeel;
    // Loads well away from -1, so that a restart of the meters can be seen in their values.
    std::shared_ptr<CPUUsage> audio = meterAt(30.0f), render = meterAt(40.0f);
    int copies = 0;

    juce::PopupMenu menu()
    {
        // The copy action only counts, so clicks in the tests leave the system clipboard alone. It
        // captures the fixture, so the menu must not outlive the test.
        return KelDiagnostic::getPopupMenu(popupFacts(), audio, render, lookAndFeel, [this] { ++copies; });
    }

    // Digs out the report component, which must be the only child of the first item's custom
    // component. Any other structure gives null. Both the item and the component belong to the
    // menu, so callers keep the menu in a local for as long as they use them.
    static DiagnosticTextCaches* contentOf(const juce::PopupMenu& menu, juce::PopupMenu::Item*& itemOut)
    {
        juce::PopupMenu::MenuItemIterator items(menu);
        if (!items.next())
            return nullptr;
        // Set before the component is checked, but left untouched when the menu is empty, so
        // callers start it at null and assert on the returned content first.
        itemOut = &items.getItem();
        auto* item = itemOut->customComponent.get();
        return item != nullptr && item->getNumChildComponents() == 1
                   ? dynamic_cast<DiagnosticTextCaches*>(item->getChildComponent(0))
                   : nullptr;
    }

    static juce::Image paintOf(juce::Component& component)
    {
        // A software image keeps the pixels in memory, where the tests can read them one by one.
        // The white fill gives transparent parts a known colour to compare against.
        juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true,
                          juce::SoftwareImageType());
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        component.paintEntireComponent(g, false);
        return image;
    }
};
} // namespace

TEST_F(DiagnosticItem, TheSubmenuHoldsOneItemThatRestartsBothMeters)
{
    const juce::PopupMenu built = menu();
    EXPECT_EQ(built.getNumItems(), 1);
    juce::PopupMenu::Item* item = nullptr;
    DiagnosticTextCaches* content = contentOf(built, item);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(item->itemID, KelDiagnostic::popupItemId);
    EXPECT_EQ(item->subMenu, nullptr);
    // JUCE then leaves the click to the component instead of choosing the item and closing the
    // menu, which gives the confirmation a place to appear.
    EXPECT_FALSE(item->customComponent->isTriggeredAutomatically());
    EXPECT_TRUE(audio->enabled.load());
    EXPECT_TRUE(render->enabled.load());
    // Building the menu throws away the old figures, 30 and 40 here, and puts both meters back to
    // the value that reads as Loading...
    EXPECT_EQ(audio->load.load(), -1.0f);
    EXPECT_EQ(render->load.load(), -1.0f);

    audio->load.store(5.0f);
    // Either meter may be null. Only the audio meter is passed, so it alone is switched off and
    // loses its 5.0, while the render meter stays enabled.
    KelDiagnostic::switchMetersOff(audio.get(), nullptr);
    EXPECT_FALSE(audio->enabled.load());
    EXPECT_EQ(audio->load.load(), -1.0f);
    EXPECT_TRUE(render->enabled.load());

    // Built with the meters as they were: their figures before the restart.
    EXPECT_TRUE(joined(content->runs()).contains("DSP Usage: 30.0%\n"));
    // Sized to the measured report, and the item asks for that size.
    EXPECT_GT(content->contentWidth(), 100.0f);
    EXPECT_GT(content->contentHeight(), 100.0f);
    // The measured size is cut to whole pixels and 4 are added, in both directions.
    EXPECT_EQ(content->getWidth(), int(content->contentWidth()) + 4);
    EXPECT_EQ(content->getHeight(), int(content->contentHeight()) + 4);
    int width = 0, height = 0;
    // The menu lays the item out by this size, so it must agree with the content or the report
    // would be clipped or padded.
    item->customComponent->getIdealSize(width, height);
    EXPECT_EQ(width, content->getWidth());
    EXPECT_EQ(height, content->getHeight());
}

TEST_F(DiagnosticItem, EachPaintShowsTheLiveFiguresOverTheFactsOfTheBuild)
{
    const juce::PopupMenu built = menu();
    juce::PopupMenu::Item* item = nullptr;
    DiagnosticTextCaches* content = contentOf(built, item);
    ASSERT_NE(content, nullptr);
    // The content is painted on its own without an open menu, so it is given the look and feel
    // directly. It doesn't own it, and the test takes it away again at the end.
    content->setLookAndFeel(&lookAndFeel);

    // The item was built with the old 30.0% in its text. Painting alone must replace that with the
    // restarted meters' state, so the returned picture is not needed.
    paintOf(*content);
    EXPECT_TRUE(joined(content->runs()).contains("DSP Usage: Loading...\nGPU Usage: Loading...\n"));

    // New loads written after the build must show at the next paint: 7.26 rounds to 7.3% and 0.5
    // falls under the 1% limit. The other rows keep the facts they were built with.
    audio->load.store(7.26f);
    render->load.store(0.5f);
    const juce::Image picture = paintOf(*content);
    const juce::String shown = joined(content->runs());
    EXPECT_TRUE(shown.contains("DSP Usage: 7.3%\nGPU Usage: < 1%\n")) << shown;
    EXPECT_TRUE(shown.contains("Channels: Stereo -> Stereo\n"));

    // Something is drawn in the text colour, within the item.
    int darkPixels = 0;
    // Counts pixels darker than half brightness, which the white background and the light grey
    // hairlines don't reach.
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            darkPixels += picture.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT(darkPixels, 200);

    // Two hairlines: between the title and the rows, and between the rows and
    // the hint; none above the title or below the hint. A hairline row is
    // light grey across the content's width, which no text row is.
    auto isHairlineRow = [&](int y) {
        // Leaves out 8 columns on the left and 12 on the right, then asks for more than nine
        // tenths of the rest to be light grey. In a picture 200 wide that is columns 8 to 187, so
        // at least 163 of 180. A text row fails because its gaps are white and its strokes dark.
        int grey = 0;
        const int from = 8, to = picture.getWidth() - 12;
        for (int x = from; x < to; ++x)
        {
            const float brightness = picture.getPixelAt(x, y).getBrightness();
            grey += brightness < 0.98f && brightness > 0.6f ? 1 : 0;
        }
        return grey > (to - from) * 9 / 10;
    };
    int hairlines = 0;
    // Counts only the first row of each group, so a line smeared over two pixel rows still counts
    // once. The test for row 0 keeps the lookup from going above the picture.
    for (int y = 0; y < picture.getHeight(); ++y)
        if (isHairlineRow(y) && (y == 0 || !isHairlineRow(y - 1)))
            ++hairlines;
    EXPECT_EQ(hairlines, 2);
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("diagnostics-item.png");
    // JUCE opens an existing file for appending, so the picture of an earlier run has to go first.
    // The file is there to be looked at; no check depends on it.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat().writeImageToStream(picture, stream);

    // Drops the fixture's reference. The figure must turn to Loading... and not stay at < 1%,
    // which means the item must not keep the meter alive itself.
    render.reset(); // the window went away under the open menu
    paintOf(*content);
    EXPECT_TRUE(joined(content->runs()).contains("GPU Usage: Loading...\n"));
    content->setLookAndFeel(nullptr);
}

TEST_F(DiagnosticItem, AClickCopiesAndShowsTheConfirmationUntilTheMenusClose)
{
    const juce::PopupMenu built = menu();
    juce::PopupMenu::Item* item = nullptr;
    DiagnosticTextCaches* content = contentOf(built, item);
    ASSERT_NE(content, nullptr);
    content->setLookAndFeel(&lookAndFeel);
    const juce::Image before = paintOf(*content);

    // Calls the handler directly with a made-up left-over-nothing event at (10, 10), so no window
    // or real mouse is involved.
    auto press = [&] {
        const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, {},
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, content, content,
                                     juce::Time::getCurrentTime(), {10.0f, 10.0f}, juce::Time::getCurrentTime(), 1,
                                     false);
        content->mouseDown(event);
    };
    press();
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(content->copied());
    const juce::Image confirmation = paintOf(*content);
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("diagnostics-copied.png");
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat().writeImageToStream(confirmation, stream);

    // The confirmation covers the report: the two pictures differ.
    int differing = 0;
    // Compares the picture from before the click with the one after it, pixel by pixel, and the
    // limit of 200 asks for a visible change rather than a few stray pixels.
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt(x, y) != confirmation.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 200);
    // The corner shows the menu's background at alpha 0xe6 over what lies below (white here).
    const juce::Colour expected = juce::Colours::white.overlaidWith(
        content->findColour(juce::PopupMenu::backgroundColourId, false).withAlpha(juce::uint8(0xe6)));
    // A point near the edge, away from the message text, so only the veil shows. 0xe6 is 230 of
    // 255, about 90 percent cover, and the tolerance of 2 allows for rounding in the blend.
    const juce::Colour corner = confirmation.getPixelAt(1, 1);
    EXPECT_NEAR(corner.getRed(), expected.getRed(), 2);
    EXPECT_NEAR(corner.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR(corner.getBlue(), expected.getBlue(), 2);

    // The confirmation already showing must not swallow the click: the action runs again and the
    // report stays marked as copied.
    press();
    EXPECT_EQ(copies, 2) << "a second click copies again";
    EXPECT_TRUE(content->copied());
    content->setLookAndFeel(nullptr);
}

TEST_F(DiagnosticItem, ACopyThatFailsStaysInsideTheClickAndShowsNoConfirmation)
{
    // The empty braces pass no copy action, which makes the copy fail. The render meter is null as
    // well, which the menu must accept.
    const juce::PopupMenu built = KelDiagnostic::getPopupMenu(popupFacts(), audio, nullptr, lookAndFeel, {});
    juce::PopupMenu::Item* item = nullptr;
    DiagnosticTextCaches* content = contentOf(built, item);
    ASSERT_NE(content, nullptr);
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, content, content,
                                 juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    // An exception must not escape into JUCE's event handling, and a copy that did not happen must
    // not be confirmed to the user.
    EXPECT_NO_THROW(content->mouseDown(event));
    EXPECT_FALSE(content->copied());
}

TEST_F(DiagnosticItem, TheClipboardHoldsTheClipboardForm)
{
    // Only this test needs a working X display, because it goes through the real clipboard;
    // without one it is skipped, not failed.
    if (!display.available())
        GTEST_SKIP() << "no X display";
    KelDiagnostic::copyToClipboard(fullFacts(), audio, render);
    const juce::String read = juce::SystemClipboard::getTextFromClipboard();
    // The expected text is made afresh after the copy, so it matches only if copying leaves the
    // meters at 30 and 40 instead of restarting them.
    EXPECT_EQ(read, KelDiagnostic::clipboardText(fullFacts(), audio, render));
    EXPECT_TRUE(read.startsWith("# Plinthwave Info\n"));
    // The final line break has to survive the trip through the clipboard too.
    EXPECT_TRUE(read.endsWith("Prefs Test: Passed\n"));
}
