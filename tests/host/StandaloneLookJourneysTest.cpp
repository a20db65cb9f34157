// The built Standalone on an X server of the test's own, driven with xdotool
// as a user drives it, and what the screen then shows: "Master On/Off" Off
// with High Cut on greys High Cut like every other section; "HQ" on and off
// look different and come back; a preset dialog shows its "Dismiss" glyph
// and a click on it closes the dialog. Fresh preferences (light theme) and
// the product's installed content; the Standalone runs without audio.
#include "PrivateXServer.h"
#include "ScreenProbe.h"

#include <ParameterTable.h>
#include <ProductConstants.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int editorHeight = 404;

// Runs a command to its end and returns what it printed.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    return out;
}

bool xdotool(const std::string& arguments)
{
    return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

void sleepFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int red(uint32_t p) { return int(p >> 16 & 0xff); }
int green(uint32_t p) { return int(p >> 8 & 0xff); }
int blue(uint32_t p) { return int(p & 0xff); }

// A rectangle of the editor's layout as the screen shows it.
struct Region
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB
    bool operator==(const Region& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

int strongestBlue(const Region& r)
{
    int best = -255;
    for (uint32_t p : r.pixels)
        best = std::max(best, blue(p) - red(p));
    return best;
}

double shareDiffering(const Region& a, const Region& b)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
    {
        const uint32_t p = a.pixels[i], q = b.pixels[i];
        if (std::abs(red(p) - red(q)) > 40 || std::abs(green(p) - green(q)) > 40 || std::abs(blue(p) - blue(q)) > 40)
            ++differing;
    }
    return double(differing) / double(a.pixels.size());
}

class StandaloneJourneys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!server.failure().empty())
            GTEST_SKIP() << server.failure();
        if (std::system("xdotool version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no xdotool";
        // Fresh preferences in the light theme, the product's content as installed. A single click
        // gives no control the keyboard, so no animated focus ring keeps the window from settling.
        const juce::File config = home.getChildFile("config");
        config.getChildFile("Mervane").createDirectory();
        config.getChildFile("Mervane/com.mervane.json")
            .replaceWithText("{\"DarkMode\": {\"type\": \"int\", \"value\": 0}, "
                             "\"DoubleClickKeyEntry\": {\"type\": \"int\", \"value\": 1}}\n");
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", config.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_DATA_HOME", MRV_SHARED_DATA_DIR, 1);

        ASSERT_TRUE(standalone.start(juce::StringArray{MRV_STANDALONE}, 0));
        window = run("timeout 60 xdotool search --sync --onlyvisible --name '^Mrv Plinthwave 3$' | head -1");
        while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
            window.pop_back();
        ASSERT_FALSE(window.empty()) << "the Standalone showed no window";
        // The first frames, then the pointer well away from the window.
        sleepFor(2000);
        xdotool("mousemove 1270 1010");
    }

    void TearDown() override
    {
        if (standalone.isRunning())
            standalone.kill();
        standalone.waitForProcessToFinish(10000);
        // Its window gone, so the next test finds its own.
        for (int i = 0; i < 50 && !run("xdotool search --onlyvisible --name '^Mrv Plinthwave 3$'").empty(); ++i)
            sleepFor(100);
        home.deleteRecursively();
    }

    // The editor fills the window below the Standalone's own bars.
    juce::Point<int> editorOrigin()
    {
        const mrvhost::ScreenImage screen = mrvhost::screenImage(std::stoul(window));
        return {0, screen.height - editorHeight};
    }

    // A point of the editor's layout clicked (then the pointer moved away).
    void click(float x, float y)
    {
        const juce::Point<int> origin = editorOrigin();
        ASSERT_TRUE(xdotool("mousemove --window " + window + " " + std::to_string(origin.x + int(x)) + " "
                            + std::to_string(origin.y + int(y)) + " click 1"));
        sleepFor(150);
        xdotool("mousemove 1270 1010");
    }

    void clickCentreOf(const RectSpec& r) { click(r.x + r.width / 2, r.y + r.height / 2); }

    // A rectangle of the editor's layout once three reads 200 ms apart agree
    // (on a loaded machine a change can take more than one read to show).
    Region shown(const RectSpec& r)
    {
        Region last, previous;
        int agreeing = 0;
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            sleepFor(200);
            const mrvhost::ScreenImage screen = mrvhost::screenImage(std::stoul(window));
            const int left = int(r.x), top = screen.height - editorHeight + int(r.y);
            if (screen.width < left + int(r.width) || top < 0)
                continue;
            Region now{int(r.width), int(r.height), {}};
            for (int y = top; y < top + int(r.height); ++y)
                for (int x = left; x < left + int(r.width); ++x)
                    now.pixels.push_back(screen.at(x, y));
            agreeing = now == last ? agreeing + 1 : 0;
            if (agreeing == 2)
                return now;
            previous = std::move(last);
            last = std::move(now);
        }
        // Where the last two reads differed, for the failure message.
        int left = int(r.width), top = int(r.height), right = -1, bottom = -1;
        for (int y = 0; y < last.height && previous.pixels.size() == last.pixels.size(); ++y)
            for (int x = 0; x < last.width; ++x)
                if (last.pixels[size_t(y * last.width + x)] != previous.pixels[size_t(y * last.width + x)])
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ADD_FAILURE() << "the window did not settle: changes within x " << r.x + left << ".." << r.x + right
                      << ", y " << r.y + top << ".." << r.y + bottom;
        return last;
    }

    static inline const PrivateXServer server{"1280x1024x24"};
    juce::File home = juce::File::createTempFile("standalone-journeys");
    juce::ChildProcess standalone;
    std::string window;
};

TEST_F(StandaloneJourneys, MasterOffWithHighCutOnGreysHighCutToo)
{
    // The sections below their accent bars (part of the background, never greyed).
    const RectSpec highCut{353, 182, 137, 170}, lowCut{0, 182, 137, 170}, bass{0, 6, 245, 170};
    const int bassOn = strongestBlue(shown(bass));
    // The "On" box of "High Cut On/Off": the upper of its two.
    clickCentreOf(parameterSpec(10).valueRects.at(1));
    const int highOn = strongestBlue(shown(highCut));
    EXPECT_GT(highOn, 150) << "High Cut did not switch on";

    clickCentreOf(parameterSpec(0).bounds); // "Master On/Off" to Off
    EXPECT_LT(strongestBlue(shown(highCut)), highOn * 0.7) << "High Cut keeps its accent";
    EXPECT_LT(strongestBlue(shown(bass)), bassOn * 0.7) << "Bass keeps its accent";
    EXPECT_LT(strongestBlue(shown(lowCut)), highOn * 0.7);

    clickCentreOf(parameterSpec(0).bounds); // and back On
    EXPECT_GT(strongestBlue(shown(highCut)), highOn * 0.9);
}

TEST_F(StandaloneJourneys, HqOnAndOffDifferAndComeBack)
{
    clickCentreOf(taskButtonLayout.at(0).bounds); // the advanced pane
    const RectSpec& control = parameterSpec(19).bounds;
    // Inside its value area, clear of a focus ring around it.
    const RectSpec hq{control.x + 3, control.y + 5, control.width - 6, 12};
    const Region off = shown(hq);
    clickCentreOf(control);
    const Region on = shown(hq);
    EXPECT_GT(shareDiffering(off, on), 0.2) << "HQ on looks like HQ off";
    clickCentreOf(control);
    EXPECT_LT(shareDiffering(off, shown(hq)), 0.01) << "HQ off again looks different";
}

TEST_F(StandaloneJourneys, APresetDialogsDismissGlyphShowsAndDismisses)
{
    clickCentreOf(taskButtonLayout.at(7).bounds); // the preset name opens the browser
    const RectSpec corner{552 - 32, 4, 28, 28};
    const Region browser = shown(corner);
    click(12, 12); // the browser's "+": a new preset
    const Region dialog = shown(corner);
    int light = 0;
    for (uint32_t p : dialog.pixels)
        light += red(p) > 200 && green(p) > 200 && blue(p) > 200 ? 1 : 0;
    EXPECT_GT(light, 20) << "no Dismiss glyph in the dialog's corner";

    click(corner.x + 14, corner.y + 14);
    EXPECT_LT(shareDiffering(browser, shown(corner)), 0.02) << "the dialog is still there";
}
} // namespace
