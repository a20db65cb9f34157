// The display asks for exactly the frames that show something new. Two
// panels get the same input tick by tick on a real GL context (Xvfb, Mesa
// llvmpipe): one draws a frame every tick, as the window did before; the other
// draws one only when it says a frame would show something, and otherwise
// takes its unseen steps, as the editor's timer does. After every tick the
// second must show the very picture the first has just drawn; and where
// nothing moves (silence, a steady level, a settled transition) it draws
// nothing.
#include "KelSketchPublic.h"
#include "OffscreenGL.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"
#include "ParameterTestProcessor.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace juce::gl;

namespace
{
namespace P = ParameterIndex;
constexpr int kWidth = 722, kHeight = 404;
constexpr unsigned blockLength = 256;

mrvtest::OffscreenGL& gl()
{
    static mrvtest::OffscreenGL context(kWidth, kHeight);
    return context;
}

KelAudioProcessor::AudioParamsForUI recordWith(const std::shared_ptr<MeterMessaging>& hub)
{
    KelAudioProcessor::AudioParamsForUI record;
    record.innerBlockSize = record.hostBlockSize = blockLength;
    record.innerSampleRate = record.hostSampleRate = 48000.0;
    record.numInputChannels = record.numOutputChannels = 2;
    record.inputLayout = record.outputLayout = 1;
    record.meterMessaging = hub;
    return record;
}

// A panel with the meter hub the DSP would give it, its display made.
struct Panel
{
    explicit Panel(const ParameterTestProcessor& processor) : panel(processor.parameterList(), true)
    {
        for (int i = 0; i < numParameters; ++i)
        {
            const float n = plainToNormalised(i, parameterTable[size_t(i)].defaultValue);
            panel.parameterPairs[size_t(i)] = packValuePair({n, n});
        }
        panel.parametersChanged = true;
        // The impulse view lives in the advanced pane.
        panel.advancedPaneOpen.set(true);
        panel.setHostConfig(recordWith(hub));
    }

    // The audio side's peaks of an output block, all samples at one value.
    void publishBlock(float value)
    {
        const std::vector<float> samples(blockLength, value);
        const float* block[] = {samples.data(), samples.data()};
        SharedMeterTypes::PeakLevels peaks(2);
        peaks.fold(block, 2, blockLength);
        hub->offerWith(MeterChannel<SharedMeterTypes::PeakLevels>{3, 0},
                       [&peaks](SharedMeterTypes::PeakLevels& item) { item.copyFrom(peaks); });
    }

    // The minimum-phase kernel the DSP sends with every block.
    void publishKernel(const std::vector<double>& kernel)
    {
        hub->publishWith<SharedMeterTypes::DataArray<double>>(5, 0,
                                                              [&kernel](SharedMeterTypes::DataArray<double>& item) {
                                                                  item.assign(kernel.data(), unsigned(kernel.size()));
                                                              });
    }

    void setParameter(int index, float plain)
    {
        const float n = plainToNormalised(index, plain);
        panel.parameterPairs[size_t(index)].exchange(packValuePair({n, n}));
        panel.parametersChanged = true;
    }

    // One frame as the editor's renderer draws it, and the picture.
    std::vector<uint8_t> frame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        panel.deliverMeterData();
        panel.prepareFrame(1.0f);
        panel.compositeFrame();
        return mrvtest::readPixelsTopDown(kHeight, 0, 0, kWidth, kHeight);
    }

    std::shared_ptr<MeterMessaging> hub = std::make_shared<MeterMessaging>(6);
    KelSketchPublic panel;
};

class DisplayFramesGLTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(gl().failure(), ""); }

    // One timer tick for both panels, after the input reached both hubs:
    // every tick draws; paced draws only when asked and otherwise takes the
    // display's unseen steps. Returns whether paced drew.
    bool tick()
    {
        // A loaded machine may take a draw over its time budget, and a draw
        // skipped in one panel only would show there a frame late.
        for (Panel* panel : {&every, &paced})
            panel->panel.withDisplay([](MRV0417KelSketch* display) {
                if (display != nullptr)
                    for (const auto& element : display->elements)
                        element->drawTimeMs = 0;
            });
        const std::vector<uint8_t> drawn = every.frame();
        paced.panel.deliverMeterData();
        const bool framed = paced.panel.wantsFrame();
        if (framed)
            shown = paced.frame();
        else
            paced.panel.stepUnseen();
        pictureMatches = shown == drawn;
        return framed;
    }

    // Runs ticks with the input the feed gives to both panels for each; the
    // frames paced drew. Stops at the first tick whose pictures differ.
    int run(int ticks, const std::function<void(Panel&, int)>& feed)
    {
        int frames = 0;
        for (int i = 0; i < ticks && pictureMatches; ++i, ++ticksRun)
        {
            feed(every, i);
            feed(paced, i);
            frames += tick() ? 1 : 0;
        }
        return frames;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ParameterTestProcessor processor;
    Panel every{processor};
    Panel paced{processor};
    std::vector<uint8_t> shown;
    bool pictureMatches = true;
    int ticksRun = 0;
};

const auto silence = [](Panel& panel, int) { panel.publishBlock(0); };
const auto halfScale = [](Panel& panel, int) { panel.publishBlock(0.5f); };

TEST_F(DisplayFramesGLTest, AFrameOnlyWhenThePictureChangesAndTheSamePictureAsEveryTick)
{
    struct Phase
    {
        const char* name;
        int ticks;
        std::function<void(Panel&, int)> feed;
        int quietFrom; // from this tick of the phase on, nothing moves
    };
    const std::vector<double> lowPass{0.25, 0.5, 0.25};
    const Phase phases[] = {
        {"first frames, then silence", 30, silence, 15},
        {"a steady level after its attack", 60, halfScale, 30},
        {"silence after the fall-back", 90, silence, 70},
        {"a bass change and its transition", 20,
         [](Panel& p, int i) {
             if (i == 0)
                 p.setParameter(P::bassGain, 6);
             silence(p, i);
         },
         10},
        {"a new impulse response and its glide", 40,
         [&lowPass](Panel& p, int i) {
             p.publishKernel(lowPass);
             silence(p, i);
         },
         20},
        {"a clip light lit once, fading over seconds", 480,
         [](Panel& p, int i) { p.publishBlock(i == 0 ? 1.0f : 0.5f); }, 420},
    };
    for (const Phase& phase : phases)
    {
        SCOPED_TRACE(phase.name);
        const int moving = run(phase.quietFrom, phase.feed);
        ASSERT_TRUE(pictureMatches) << "paced shows another picture at tick " << ticksRun;
        const int quiet =
            run(phase.ticks - phase.quietFrom, [&](Panel& p, int i) { phase.feed(p, i + phase.quietFrom); });
        ASSERT_TRUE(pictureMatches) << "paced shows another picture at tick " << ticksRun;
        EXPECT_EQ(quiet, 0) << "frames while nothing moves";
        EXPECT_GT(moving, 0) << "the change was never shown";
    }
}

TEST_F(DisplayFramesGLTest, EachChangeTakesTheFramesItsMovementNeedsAndNoMore)
{
    run(30, silence);
    ASSERT_EQ(run(10, silence), 0);

    // The value transition: six steps of a frame over its 100 ms and one
    // with the exact values.
    EXPECT_EQ(run(20,
                  [](Panel& p, int i) {
                      if (i == 0)
                          p.setParameter(P::trebleGain, -9);
                      silence(p, i);
                  }),
              7);

    // The meter's attack and fall-back draw only the frames whose bar differs
    // from the last one drawn. The 10 ms attack to -6 dB (51 pixels) is there
    // in four frames; the 250 ms release takes some 53 ticks to empty the bar
    // and loses a pixel in only about 20 of them.
    const int attack = run(30, halfScale);
    EXPECT_GE(attack, 2);
    EXPECT_LE(attack, 6);
    const int fallBack = run(120, silence);
    EXPECT_GE(fallBack, 10);
    EXPECT_LE(fallBack, 30);
    EXPECT_TRUE(pictureMatches) << "at tick " << ticksRun;
}
} // namespace
