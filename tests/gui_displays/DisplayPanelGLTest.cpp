// The display panel's frames on a real GL context of the display's size
// (Xvfb, Mesa llvmpipe): the product display composited in light and dark
// mode (goldens), the focus outline of the focused element handed to the
// focus ring, drawing going on after the context was lost and a new one
// made, and displays made anew for new host set-ups leaving no memory behind.
#include "GoldenImage.h"
#include "KelSketchPublic.h"
#include "OffscreenGL.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "ParameterTestProcessor.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <malloc.h>

using namespace juce::gl;

namespace
{
namespace P = ParameterIndex;
constexpr int kWidth = 722, kHeight = 404;

mrvtest::OffscreenGL& gl()
{
    static mrvtest::OffscreenGL context(kWidth, kHeight);
    return context;
}

KelAudioProcessor::AudioParamsForUI validRecord(const std::shared_ptr<MeterMessaging>& hub = nullptr)
{
    KelAudioProcessor::AudioParamsForUI record;
    record.innerBlockSize = record.hostBlockSize = 256;
    record.innerSampleRate = record.hostSampleRate = 48000.0;
    record.numInputChannels = record.numOutputChannels = 2;
    record.inputLayout = record.outputLayout = 1;
    record.meterMessaging = hub;
    return record;
}

// What glibc's allocator holds in use over all its arenas, in MB (the GL
// driver's allocations among it).
double heapInUseMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1048576.0;
}

// The thumbnail's rectangle with an outline of its own.
struct OutlinedElement : MRVSketch
{
    OutlinedElement() : MRVSketch(4) {}
    FocusOutline getFocusOutline() override { return {0xcc336699u, 3, 4, 50, 20, 6}; }
};

class DisplayPanelGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(gl().failure(), "");
        // Boosted bass, cut treble and a high cut, so the curve and the bars show.
        for (int i = 0; i < numParameters; ++i)
        {
            float plain = parameterTable[size_t(i)].defaultValue;
            if (i == P::bassGain)
                plain = 9;
            if (i == P::trebleGain)
                plain = -6;
            if (i == P::highCutOn)
                plain = 1;
            if (i == P::highCutFreq)
                plain = 8000;
            const float n = plainToNormalised(i, plain);
            panel.parameterPairs[size_t(i)] = packValuePair({n, n});
        }
        panel.parametersChanged = true;
        panel.advancedPaneOpen.set(true);
    }

    // One frame as the editor's renderer runs it, over a target cleared to a
    // grey background (the pane background's place), so light and dark drawing both show.
    void frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(background / 255.0f, background / 255.0f, background / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        panel.prepareFrame(1.0f);
        panel.compositeFrame();
    }

    // Pixels the display drew over the background.
    static size_t coveredPixels(const std::vector<uint8_t>& picture)
    {
        size_t covered = 0;
        for (size_t i = 0; i < picture.size(); i += 4)
            covered += picture[i] != background || picture[i + 1] != background || picture[i + 2] != background;
        return covered;
    }

    static constexpr uint8_t background = 128;

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterTestProcessor processor;
    KelSketchPublic panel{processor.parameterList(), true};

    // The panel's display, or null; this thread is the render thread.
    MRV0417KelSketch* display()
    {
        return panel.withDisplay([](MRV0417KelSketch* current) { return current; });
    }
};

TEST_F(DisplayPanelGLTest, ThePanelCompositesTheDisplayInLightAndDarkMode)
{
    frame();
    EXPECT_EQ(coveredPixels(mrvtest::readPixelsTopDown(kHeight, 0, 0, kWidth, kHeight)), 0u)
        << "nothing is drawn before a set-up record";
    panel.setHostConfig(validRecord());
    for (const int dark : {0, 1})
    {
        SCOPED_TRACE(dark);
        panel.darkMode.set(dark);
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_TRUE(display()->failedElements.empty());
        const auto picture = mrvtest::readPixelsTopDown(kHeight, 0, 0, kWidth, kHeight);
        EXPECT_GT(coveredPixels(picture), 1000u);
        EXPECT_MATCHES_GOLDEN(dark == 1 ? "panel_dark" : "panel_light", picture.data(), kWidth, kHeight,
                              size_t(kWidth) * 4, mrvtest::PixelOrder::RGBA, mrvtest::Tolerance{2, 0.002});
    }
}

TEST_F(DisplayPanelGLTest, TheFocusedElementsOutlineGoesToTheFocusRingWhileThePanelHasFocus)
{
    panel.setHostConfig(validRecord());
    auto element = std::make_shared<OutlinedElement>();
    display()->addElement(element);
    const auto& elements = display()->elements;
    display()->focusedElement = int(std::find(elements.begin(), elements.end(), element) - elements.begin());
    const FocusOutline outline = element->getFocusOutline();
    const DisplayElementSpec& row = *element->spec;

    frame();
    EXPECT_FALSE(panel.focusData->visible) << "not while the panel lacks keyboard focus";

    panel.focusGained(juce::Component::focusChangedDirectly);
    frame();
    const KelFocusRing::Data& ring = *panel.focusData;
    EXPECT_TRUE(ring.visible);
    EXPECT_FLOAT_EQ(ring.x, outline.x + row.x);
    EXPECT_FLOAT_EQ(ring.y, outline.y + row.y) << "shape 0 keeps its y";
    EXPECT_FLOAT_EQ(ring.width, outline.width);
    EXPECT_FLOAT_EQ(ring.height, outline.height);
    EXPECT_FLOAT_EQ(ring.cornerRadius, outline.corner);
    EXPECT_FLOAT_EQ(ring.colour[0], float((outline.argb >> 16) & 0xff) / 255.0f);
    EXPECT_FLOAT_EQ(ring.colour[3], float(outline.argb >> 24) / 255.0f);

    panel.focusData->shape = 3;
    frame();
    EXPECT_FLOAT_EQ(ring.y, outline.y + row.y - 1) << "other shapes sit one unit higher";

    panel.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(ring.visible);
    EXPECT_EQ(display()->focusedElement, -1);
}

TEST_F(DisplayPanelGLTest, DrawingAndMeteringGoOnAfterTheContextWasLost)
{
    auto hub = std::make_shared<MeterMessaging>(6);
    panel.setHostConfig(validRecord(hub));
    for (int i = 0; i < 3; ++i)
        frame();
    const auto before = mrvtest::readPixelsTopDown(kHeight, 0, 0, kWidth, kHeight);

    panel.openGLContextClosing();
    EXPECT_FALSE(hub->publish(5, 2, SharedMeterTypes::DataPoint<bool>(true)));
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_TRUE(display()->failedElements.empty());
    EXPECT_EQ(mrvtest::readPixelsTopDown(kHeight, 0, 0, kWidth, kHeight), before)
        << "the remade display draws the same picture";
    EXPECT_TRUE(hub->publish(5, 2, SharedMeterTypes::DataPoint<bool>(true)));
    hub->deliverPending();
    EXPECT_TRUE(display()->impulseView->hqActive) << "the impulse view receives again";
}

// A preset that switches HQ changes the latency, and each new host set-up
// makes the display anew, with a GL state of its own, while the window's GL
// context lives on. Before the display's GL program went with it, each one
// kept about 1 MB of the driver's memory (llvmpipe: the program and the code
// compiled for its draws), so ten switches left some 10 MB for good.
TEST_F(DisplayPanelGLTest, DisplaysMadeForNewHostSetUpsLeaveNoMemoryBehind)
{
    auto record = validRecord();
    const auto switchLatency = [&](int i) {
        record.latencySamples = i % 2 == 0 ? 0 : 1536;
        panel.setHostConfig(record);
        frame();
        // As the window's buffer swap at the end of its frame: the driver
        // then frees what was deleted.
        glFinish();
    };
    // Caches the first displays fill (drawings, text) are not what is measured.
    for (int i = 0; i < 2; ++i)
        switchLatency(i);
    const double before = heapInUseMegabytes();
    for (int i = 0; i < 10; ++i)
        switchLatency(i);
    EXPECT_TRUE(display()->failedElements.empty());
    EXPECT_LT(heapInUseMegabytes() - before, 2.0)
        << heapInUseMegabytes() << " MB in use after 10 new displays, " << before << " MB before";
}
} // namespace
