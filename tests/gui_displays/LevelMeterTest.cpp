// The level meter: peak reading with silence at the bottom of the range,
// attack and release, the clip light, the visibility fade, the bar's place and
// the HSL colour blend.
#include "MRVLevelMeter.h"
#include "ParameterConversions.h"
#include "ParameterTable.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace
{
// These tests drive an MRVLevelMeter without a display: they feed it block peaks through receive
// or write its target directly, advance it by one sixtieth of a second, and compare its state with
// closed-form exponentials. Receiving an item only moves the target; the shown value, the level on
// the control's scale, the clip light, the fade and the bar follow in advance, so a check on any
// of those has to come after a step. Most meters here use element 3, whose scale runs from -96 to
// +12 dB. The last test checks the HSL blend on its own.
constexpr float frame = 1.0f / 60.0f;

// The peaks of one 64-sample stereo block with one sample set per channel, of
// which the first `samples` are folded in.
SharedMeterTypes::PeakLevels blockOf(float left, float right, unsigned samples = 64)
{
    // The two peaks sit at different places so that the sample count can part them: with 15
    // samples the left one at index 10 is folded in and the right one at index 20 is not, and with
    // 0 neither is.
    std::vector<float> l(64, 0.0f), r(64, 0.0f);
    l[10] = left;
    r[20] = right;
    const float* channels[] = {l.data(), r.data()};
    SharedMeterTypes::PeakLevels peaks(2);
    peaks.fold(channels, 2, samples);
    return peaks;
}

TEST(LevelMeterTest, OutputMeterTakesTheMasterGainRange)
{
    // The range comes from the control that the element overlays. Element 4 overlays none and
    // falls back to 0..1.
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    EXPECT_EQ(meter.rangeMin, -96.0f);
    EXPECT_EQ(meter.rangeMax, 12.0f);
    EXPECT_EQ(meter.target, -96.0f);
    EXPECT_EQ(meter.current, -96.0f);
    MRVLevelMeter sidebar(4, MRVLevelMeter::monochrome);
    EXPECT_EQ(sidebar.rangeMin, 0.0f);
    EXPECT_EQ(sidebar.rangeMax, 1.0f) << "no overlaid control: 0..1";
}

TEST(LevelMeterTest, ReceivedPeakBecomesAClampedDbTarget)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float left, right;
        unsigned samples;
        float target;
    };
    // A gain of 100 would be +40 dB and stops at 12, while 0.5 gives 20 × log10(0.5) = -6.02.
    const Case cases[] = {
        {"silence sits at -96", 0, 0, 64, -96},
        {"the larger channel wins", 0.5f, -1.0f, 64, 0},
        {"a half is -6 dB", 0.5f, 0.25f, 64, 20 * std::log10(0.5f)},
        {"samples past the valid count are ignored", 0.0f, 1.0f, 15, -96},
        {"an empty block is silence", 1.0f, 1.0f, 0, -96},
        {"too loud clamps to +12", 100.0f, 0, 64, 12},
        {"NaN counts as the top of the range", nan, 0.5f, 64, 12},
    };
    for (const Case& c : cases)
    {
        MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
        // A target above most of the expected results shows that the first item of a step replaces
        // the old target. Were the two compared for the louder, 5 would hide both silence and -6
        // dB.
        meter.target = 5;
        EXPECT_EQ(meter.receive(blockOf(c.left, c.right, c.samples)), c.samples) << c.name;
        EXPECT_NEAR(meter.target, c.target, 1e-4f) << c.name;
    }
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    // An item of another type is refused with an exception, not skipped.
    EXPECT_THROW(meter.receive(SharedMeterTypes::DataPoint<bool>(true)), std::bad_cast);

    meter.target = nan; // an owner's NaN is read the same way
    // Each smoothed value is computed from the one before it, so a NaN that got into current would
    // stay there. The step therefore has to replace it in the target first.
    meter.advance(1.0f / 60);
    EXPECT_EQ(meter.target, 12.0f);
    EXPECT_FALSE(std::isnan(meter.current) || std::isnan(meter.level));
}

// Every item received between two steps counts, whatever its place; each
// step (a frame's advance, one taken unseen, a reset) starts afresh.
TEST(LevelMeterTest, AStepShowsTheLoudestItemReceivedSinceTheLastOne)
{
    const float half = 20 * std::log10(0.5f), tenth = -20.0f;
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    meter.receive(blockOf(0.5f, 0));
    meter.receive(blockOf(0.1f, 0.1f));
    meter.receive(blockOf(0, 0));
    EXPECT_NEAR(meter.target, half, 1e-4f) << "the loudest, not the last";
    // Closing the step lets a quieter item lower the target; without it, the -20 dB item that
    // follows would lose to the -6 dB one.
    meter.advance(frame);
    meter.receive(blockOf(0.1f, 0));
    EXPECT_NEAR(meter.target, tenth, 1e-4f) << "after a frame";
    meter.stepUnseen(frame);
    meter.receive(blockOf(0, 0.01f));
    EXPECT_NEAR(meter.target, -40.0f, 1e-3f) << "after a step taken unseen";
    meter.receive(blockOf(1.0f, 0));
    meter.reset();
    meter.receive(blockOf(0.1f, 0));
    EXPECT_NEAR(meter.target, tenth, 1e-4f) << "after a reset";

    // The full-scale item has quieter ones on both sides, so neither the first nor the last alone
    // would light anything. One frame then brings the light to about 0.81.
    meter.receive(blockOf(0.1f, 0));
    meter.receive(blockOf(0, -1.0f));
    meter.receive(blockOf(0.1f, 0));
    meter.advance(frame);
    EXPECT_GT(meter.clipLight, 0.5f) << "a clipped item among others lights the clip light";
}

TEST(LevelMeterTest, AttackAndReleaseSwapWhenInverted)
{
    struct Case
    {
        bool inverted;
        float from, to, tauMs;
    };
    // Rising uses 10 ms and falling 250 ms; inverting exchanges them. In one frame, -96 towards 0
    // reaches -96 × exp(-1.667) = -18.1, while 0 towards -96 gets only to about -6.2.
    for (const Case& c : {Case{false, -96, 0, 10}, Case{false, 0, -96, 250}, Case{true, -96, 0, 250}, Case{true, 0, -96, 10}})
    {
        MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
        meter.inverted = c.inverted;
        meter.current = c.from;
        meter.target = c.to;
        meter.advance(frame);
        const float expected = c.to + (c.from - c.to) * std::exp(-1000.0f * frame / c.tauMs);
        EXPECT_NEAR(meter.current, expected, 1e-3f) << c.inverted << " " << c.from << "→" << c.to;
    }
}

TEST(LevelMeterTest, SilenceFallsWithTheReleaseAndResetJumps)
{
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    meter.current = 0;
    // One silent item is enough: the target stays at -96 over the steps that follow. Fifteen
    // frames equal one release time of 250 ms, which leaves exp(-1) of the distance, about -60.7
    // dB.
    meter.receive(blockOf(0, 0));
    for (int f = 0; f < 15; ++f) // a quarter second
        meter.advance(frame);
    EXPECT_NEAR(meter.current, -96 + 96 * std::exp(-1.0f), 0.01f);
    meter.reset();
    EXPECT_EQ(meter.current, -96.0f);
    EXPECT_EQ(meter.target, -96.0f);
    meter.inverted = 1;
    meter.reset();
    EXPECT_EQ(meter.current, 12.0f) << "an inverted meter rests at the top";
}

TEST(LevelMeterTest, ClipLightRisesFastAtZeroDbAndDecaysOverASecond)
{
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    meter.receive(blockOf(1.0f, 0));
    meter.advance(frame);
    // The light approaches 1 at a rate of 100 per second, so the first frame gives about 0.81.
    // Below 0 dB it decays at 1 per second, losing under 2 % a frame.
    EXPECT_NEAR(meter.clipLight, 1 - std::exp(-100.0f * frame), 1e-5f);
    meter.receive(blockOf(0.5f, 0));
    const float lit = meter.clipLight;
    meter.advance(frame);
    EXPECT_NEAR(meter.clipLight, lit * std::exp(-frame), 1e-6f);

    meter.smoothing = false;
    meter.target = 3;
    meter.advance(frame);
    EXPECT_EQ(meter.current, 3.0f);
    EXPECT_NEAR(meter.clipLight, lit * std::exp(-frame), 1e-6f) << "no smoothing: the light keeps its value";
}

TEST(LevelMeterTest, LevelIsOnTheOverlaidControlsScale)
{
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    // Without smoothing, current equals the target after one step, so level tests the conversion
    // alone.
    meter.smoothing = false;
    meter.target = -6;
    meter.advance(frame);
    EXPECT_FLOAT_EQ(meter.level, plainToNormalised(15, -6));
    meter.targetIsNormalised = true;
    meter.target = 0.3f;
    meter.advance(frame);
    EXPECT_FLOAT_EQ(meter.level, 0.3f);
    // The transform runs before the clamp: 0.3 becomes 3, which is cut to 1 while clampLevel is
    // set and kept once it is cleared.
    meter.valueTransform = [](float v) { return v * 10; };
    meter.advance(frame);
    EXPECT_FLOAT_EQ(meter.level, 1.0f) << "clamped";
    meter.clampLevel = false;
    meter.advance(frame);
    EXPECT_FLOAT_EQ(meter.level, 3.0f);
}

TEST(LevelMeterTest, VisibilityFadesAndHidesTheLayerWhenItSnapsToZero)
{
    MRVLevelMeter meter(3, MRVLevelMeter::monochrome);
    meter.visibilityTarget = 0;
    meter.advance(frame);
    EXPECT_NEAR(meter.visibility, std::exp(-4 * frame), 1e-6f);
    EXPECT_FALSE(meter.layers[0].hidden);
    EXPECT_TRUE(meter.redrawAll);
    int frames = 1;
    // An exponential would not reach zero by itself, so the loop ends only through the snap. At
    // frame 69 the value is exp(-4.6) = 0.01005, just above the threshold. The cap of 1000 keeps a
    // missing snap from hanging the test.
    while (meter.visibility != 0 && frames < 1000)
    {
        meter.advance(frame);
        ++frames;
    }
    // exp(-4 t) < 0.01 first at t = 1.15 s: frame 70.
    EXPECT_EQ(frames, 70);
    EXPECT_TRUE(meter.layers[0].hidden);
    meter.visibilityTarget = 1;
    meter.advance(frame);
    EXPECT_FALSE(meter.layers[0].hidden);
}

TEST(LevelMeterTest, BarSitsCentredOnTheValueArea)
{
    MRVLevelMeter meter(0, MRVLevelMeter::monochrome); // over "Bass Gain": value area (0, 18) 70 × 89
    meter.targetIsNormalised = true;
    meter.smoothing = false;
    meter.target = 0.5f;
    meter.advance(frame);
    SkRect bar = meter.barRect();
    // The 8-wide bar is centred in the width of 70: (70 - 8) / 2 = 31. Half of the height of 89
    // gives 44.5, measured up from the bottom edge at 107.
    EXPECT_FLOAT_EQ(bar.left(), 31);
    EXPECT_FLOAT_EQ(bar.width(), 8);
    EXPECT_FLOAT_EQ(bar.bottom(), 18 + 89);
    EXPECT_FLOAT_EQ(bar.height(), 44.5f);

    // An indicator hanging below the middle of its value area.
    meter.clampLevel = false;
    // The offset raises the bar's origin from 107 to 62.5. A negative level then extends downwards
    // from there, to 62.5 + 26.7 = 89.2, and clamping is off so that it keeps its sign.
    meter.offsetY = 44.5f;
    meter.target = -0.3f;
    meter.advance(frame);
    bar = meter.barRect();
    EXPECT_FLOAT_EQ(bar.top(), 18 + 44.5f);
    EXPECT_NEAR(bar.height(), 0.3f * 89, 1e-4f);

    meter.target = 0;
    meter.advance(frame);
    EXPECT_TRUE(meter.barRect().isEmpty()) << "nothing drawn for a zero length";
}

TEST(ColourBlendTest, HslBlendTakesTheShortWayAndGreysBorrowHue)
{
    const SketchColour red{1, 0, 0, 1}, blue{0, 0, 1, 1}, grey{0.5f, 0.5f, 0.5f, 0.5f}, magenta{1, 0, 1, 1};
    struct Case
    {
        const char* name;
        SketchColour a, b;
        float t;
        SketchColour expected;
    };
    // Red has hue 0 and blue 240, so the short way runs backwards through 300, magenta. Grey has
    // no hue of its own: halfway to red, saturation and lightness are both 0.5, which gives
    // channels of 0.75 and 0.25, and alpha is averaged to 0.75.
    const Case cases[] = {
        {"ends", red, blue, 0, red},
        {"red to blue passes magenta, not green", red, blue, 0.5f, magenta},
        {"grey keeps red's hue", grey, red, 0.5f, {0.75f, 0.25f, 0.25f, 0.75f}},
        {"equal colours", blue, blue, 0.3f, blue},
    };
    for (const Case& c : cases)
    {
        const SketchColour got = blendHsl(c.a, c.b, c.t);
        EXPECT_NEAR(got.red, c.expected.red, 1e-5f) << c.name;
        EXPECT_NEAR(got.green, c.expected.green, 1e-5f) << c.name;
        EXPECT_NEAR(got.blue, c.expected.blue, 1e-5f) << c.name;
        EXPECT_NEAR(got.alpha, c.expected.alpha, 1e-5f) << c.name;
    }
}
} // namespace
