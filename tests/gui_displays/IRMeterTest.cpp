// The impulse view: payload rules, the response with and without HQ, its
// scaling and mapping, and the 250 ms glide with its settled signal.
#include "MRVIRMeter.h"
#include "SharedMeterTypes.h"

#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace
{
// Every payload is built with the same 64, so the count given to assign is what tells a short
// payload from a long one, as the 25 and 26 value cases below rely on.
SharedMeterTypes::DataArray<double> kernelOf(std::vector<double> values)
{
    SharedMeterTypes::DataArray<double> kernel(64);
    kernel.assign(values.data(), unsigned(values.size()));
    return kernel;
}

// The index must be below the length; it is not checked.
std::vector<double> unitAt(size_t length, size_t index)
{
    std::vector<double> v(length, 0.0);
    v[index] = 1.0;
    return v;
}

struct Counter : KelSignals::Trackable
{
    void onSettled() { ++count; }
    int count = 0;
};

// Advances and draws one frame as the scene and compositor would.
void frame(MRVIRMeter& meter, SkCanvas* canvas)
{
    // Advance comes first because it moves the stems and decides whether the layer needs a redraw;
    // drawing then clears that request. In the other order a picture would lag one frame behind.
    meter.advance(1.0f / 60);
    meter.drawLayers(canvas, false);
}

class IRMeterTest : public ::testing::Test
{
protected:
    // Sized from the element table, so the fixture follows a change of the view's height, while
    // the width of 170 is fixed here and in the pixel lookups.
    IRMeterTest()
        : pixels(170 * size_t(height()) * 4),
          surface(SkSurface::MakeRasterDirect(
              SkImageInfo::Make(170, int(height()), kRGBA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(),
              170 * 4))
    {
    }
    // The view's height from the product's element table.
    static float height() { return displayElementSpecs.at(5).height; }
    // The axis of the stems; y grows downwards, so positive values lie at a smaller y.
    static float middle() { return height() / 2; }
    MRVIRMeter meter{5};
    std::vector<uint8_t> pixels;
    sk_sp<SkSurface> surface;
};

// The outer dots and the largest stem's dot keep clear of the view's edges
// (the pane's divider runs along its left one): the stems, evenly spaced and
// centred, start inside 2 % of the width when a dot there would touch it.
TEST_F(IRMeterTest, EveryDotStaysClearOfTheViewsEdges)
{
    const float r = meter.dotRadius, clear = MRVIRMeter::dotClearance;
    // 2 % of 170 is 3.4, the least distance of the first stem from the edge.
    EXPECT_GE(meter.stemX[0], 0.02f * 170);
    EXPECT_NEAR(meter.stemX[0] - r, clear, 1e-4f);
    EXPECT_NEAR(170 - meter.stemX[26] - r, clear, 1e-4f);
    // Two radii take 0.9 of the stem spacing, so neighbouring dots at equal height leave a tenth
    // of it free.
    EXPECT_NEAR(r, 0.45f * (meter.stemX[1] - meter.stemX[0]), 1e-5f);
    // Stem 13 is the middle one of 0..26 and so sits at 170 / 2.
    EXPECT_NEAR(meter.stemX[13], 85.0f, 1e-4f);
    EXPECT_LE(meter.stemReach, 0.45f * height()) << "never beyond 90 % of the half height";
    EXPECT_NEAR(middle() - meter.stemReach - r, clear, 1e-4f) << "the largest stem's dot keeps clear of the top";
    // 250 ms at 60 frames a second are 15 frames, each adding a fifteenth.
    EXPECT_NEAR(meter.transition.step.load(), 1 / 15.0f, 1e-7f);

    // Drawn: no dot ink in the outermost pixel columns and rows; only the
    // axis (a quarter opaque) crosses the side columns.
    meter.receiveMinimumPhase(kernelOf({1.0, -0.5}));
    frame(meter, surface->getCanvas());
    const int h = int(height());
    const auto alphaAt = [&](int x, int y) { return int(pixels[(size_t(y) * 170 + size_t(x)) * 4 + 3]); };
    for (int y = 0; y < h; ++y)
    {
        // A quarter of 255 is about 64; the limit of 80 leaves room for the axis but not for a
        // dot's opaque ink.
        EXPECT_LE(alphaAt(0, y), 80) << "left column, row " << y;
        EXPECT_LE(alphaAt(169, y), 80) << "right column, row " << y;
    }
    for (int x = 0; x < 170; ++x)
    {
        EXPECT_EQ(alphaAt(x, 0), 0) << "top row, column " << x;
        EXPECT_EQ(alphaAt(x, h - 1), 0) << "bottom row, column " << x;
    }
}

TEST_F(IRMeterTest, MinimumPhaseKernelStartsAtTheMiddleStem)
{
    // Value k lands on stem 13 + k, scaled by the largest magnitude. That is 1.0 here, and it
    // belongs to a negative value, so the sign must be dropped to find it.
    meter.receiveMinimumPhase(kernelOf({0.5, -1.0, 0.25}));
    meter.advance(1.0f / 60);
    for (unsigned i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(meter.targetY[i], middle()) << "left of the middle stays on the axis: " << i;
    EXPECT_FLOAT_EQ(meter.targetY[13], middle() - meter.stemReach * 0.5f);
    EXPECT_FLOAT_EQ(meter.targetY[14], middle() + meter.stemReach) << "the largest stem reaches the full reach";
    EXPECT_FLOAT_EQ(meter.targetY[15], middle() - meter.stemReach * 0.25f);
    EXPECT_FLOAT_EQ(meter.targetY[16], middle());

    meter.receiveMinimumPhase(kernelOf(std::vector<double>(40, 0.1)));
    // Taps are stored on receipt, so no advance is needed to see them. A payload longer than the
    // view fills up to the last tap and leaves those left of the middle at zero.
    EXPECT_FLOAT_EQ(meter.minimumPhaseTaps[26], 0.1f) << "only the first 13 values are kept";
    EXPECT_FLOAT_EQ(meter.minimumPhaseTaps[12], 0.0f);
}

TEST_F(IRMeterTest, HqResponseIsTheConvolutionCentredOnTheMiddleStem)
{
    meter.receiveMinimumPhase(kernelOf({1.0}));
    meter.receiveLinearPhase(kernelOf(unitAt(64, 32)));
    // With the flag on, the targets come from convolving both tap sets. It stays on for the second
    // half of the test.
    meter.receiveHqFlag(SharedMeterTypes::DataPoint<bool>(true));
    meter.advance(1.0f / 60);
    // Index 32 of 64 becomes linear tap 13, and the minimum-phase value sits at tap 13 too. Their
    // product falls on 13 + 13 = 26, and taking off the centre of 13 puts it back on the middle
    // stem.
    for (unsigned i = 0; i < 27; ++i)
        EXPECT_FLOAT_EQ(meter.targetY[i], i == 13 ? middle() - meter.stemReach : middle()) << i;

    // A linear-phase echo two taps late shows two stems right of the middle.
    meter.receiveMinimumPhase(kernelOf({1.0, 0.0}));
    auto echo = unitAt(64, 32);
    // Index 34 becomes tap 15, hence two stems to the right at half the height of the main one.
    echo[34] = 0.5;
    meter.receiveLinearPhase(kernelOf(echo));
    meter.advance(1.0f / 60);
    EXPECT_FLOAT_EQ(meter.targetY[15], middle() - 0.5f * meter.stemReach);
}

TEST_F(IRMeterTest, LinearPhasePayloadRules)
{
    struct Case
    {
        const char* name;
        size_t length;
        size_t peak;
        int expectedTap; // -1: ignored
    };
    // The window starts at length / 2 - 13: for 64 values 32 - 13 = 19, so index 19 becomes tap 0;
    // for 26 values it starts at 0, so index 25 stays at 25.
    const Case cases[] = {
        {"the DSP's 64 taps give values 19..45", 64, 19, 0},
        {"its centre", 64, 32, 13},
        {"26 values are the shortest taken", 26, 25, 25},
        {"a shorter payload is ignored", 25, 12, -1},
    };
    for (const Case& c : cases)
    {
        // A new meter for each case, as taps left by an earlier one would hide that a payload was
        // ignored.
        MRVIRMeter fresh(5);
        fresh.receiveLinearPhase(kernelOf(unitAt(c.length, c.peak)));
        for (unsigned i = 0; i < 27; ++i)
            EXPECT_EQ(fresh.linearPhaseTaps[i], int(i) == c.expectedTap ? 1.0f : 0.0f) << c.name << " tap " << i;
    }
    // The receivers take a general payload and cast it by reference, so a wrong type throws
    // instead of being dropped.
    EXPECT_THROW(meter.receiveHqFlag(kernelOf({1.0})), std::bad_cast);
    EXPECT_THROW(meter.receiveMinimumPhase(SharedMeterTypes::DataPoint<bool>(true)), std::bad_cast);
}

TEST_F(IRMeterTest, FirstResponseJumpsAndLaterOnesGlideOverFifteenFrames)
{
    SkCanvas* canvas = surface->getCanvas();
    meter.receiveMinimumPhase(kernelOf({1.0}));
    frame(meter, canvas);
    const float top = middle() - meter.stemReach, bottom = middle() + meter.stemReach; // +1 and -1
    EXPECT_FLOAT_EQ(meter.shownY[13], top) << "the first response is shown at once";
    frame(meter, canvas);
    EXPECT_FALSE(meter.transition.active.load());
    EXPECT_EQ(meter.layers[0].dirty, 0) << "nothing to redraw once shown";

    meter.receiveMinimumPhase(kernelOf({-1.0}));
    // Read once the new response is in, and used for the whole glide, which the test follows with
    // its own copy of the recurrence.
    const float c = meter.transition.coefficient.load();
    float expected = top;
    for (int f = 1; f <= 15; ++f)
    {
        frame(meter, canvas);
        // Each frame keeps the share c of the shown position and takes the rest from the target,
        // so the stem approaches the target without reaching it.
        expected = bottom * (1 - c) + expected * c;
        EXPECT_NEAR(meter.shownY[13], expected, 1e-3f) << "frame " << f;
        if (f == 5)
        {
            // The largest magnitude is still 1, so stem 13 keeps its target and the expected
            // values stay valid. The glide is not restarted: it still ends on the sixteenth frame.
            meter.receiveMinimumPhase(kernelOf({-1.0, 0.5})); // a new target, the same glide
            EXPECT_TRUE(meter.transition.active.load());
        }
    }
    // The recurrence alone leaves a remainder after 15 frames; the next frame sets the target
    // itself, so the positions match exactly.
    EXPECT_NE(meter.shownY[13], meter.targetY[13]);
    frame(meter, canvas);
    EXPECT_EQ(meter.shownY[13], meter.targetY[13]) << "the sixteenth frame lands exactly";
    EXPECT_FLOAT_EQ(meter.shownY[14], middle() - 0.5f * meter.stemReach);
    EXPECT_FALSE(meter.transition.active.load());
    frame(meter, canvas);
    EXPECT_EQ(meter.layers[0].dirty, 0);
}

TEST_F(IRMeterTest, SettledSignalFiresWhileTheNextTransitionRuns)
{
    Counter settled;
    meter.settledSignal.connect(&Counter::onSettled, &settled);
    SkCanvas* canvas = surface->getCanvas();
    meter.receiveMinimumPhase(kernelOf({1.0}));
    // One frame shows the response, the next ends the transition, and the third runs idle without
    // emitting.
    for (int f = 0; f < 3; ++f)
        frame(meter, canvas);
    EXPECT_EQ(settled.count, 0) << "flagged when the jump ended, seen only while a transition runs";
    // Starting another transition lets its first frame deliver the pending notice, once.
    meter.receiveMinimumPhase(kernelOf({-1.0}));
    frame(meter, canvas);
    EXPECT_EQ(settled.count, 1);
}

TEST_F(IRMeterTest, AllZeroResponseDrawsStemsOnTheAxis)
{
    // No payload has arrived, so the largest magnitude is 0. Scaling by it must not yield NaN,
    // which would fail the comparisons below.
    meter.advance(1.0f / 60);
    for (unsigned i = 0; i < 27; ++i)
        EXPECT_FLOAT_EQ(meter.targetY[i], middle());
}
} // namespace
