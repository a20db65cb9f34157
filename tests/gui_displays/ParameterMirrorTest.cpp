// The display's mirrored parameter values: the first update, pending edges,
// the pair consumed only when unchanged, the smoothing schedule and the
// settled signal, and the unsnapped conversions used mid-glide.
#include "KelSketchAbstract.h"
#include "ParameterConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The tests write packed (value, pending) pairs into a shared array, let the sketch's update copy
// them into its mirror, and step the transition that smooths the change. A frame is an update
// followed by advanceTransition, and the order matters: the update reads the progress left by the
// previous step, and the settled signal goes out in the update after the transition has ended.
// This receiver counts those signals. The later tests run ValueTransition and the unsnapped
// conversion by themselves.
struct Settled : KelSignals::Trackable
{
    void onSettled() { ++count; }
    int count = 0;
};

class MirrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Equal halves mean that nothing is pending, so each test starts from a quiet 0.25
        // everywhere.
        for (size_t i = 0; i < pairs.size(); ++i)
            pairs[i] = packValuePair({0.25f, 0.25f});
        scene.settledSignal.connect(&Settled::onSettled, &settled);
    }
    // Writing a pair does not announce it; the sketch looks at it only when the next update is
    // flagged, or is the first.
    void write(int index, float value, float pending) { pairs[size_t(index)] = packValuePair({value, pending}); }
    ValuePair read(int index) const { return unpackValuePair(pairs[size_t(index)].load()); }
    // One rendered frame as the panel runs it: update, frame, transition step.
    void frame(bool newValues)
    {
        scene.updateParameterValues(newValues, pairs);
        scene.advanceTransition();
    }

    ParameterPairs pairs;
    KelSketchAbstract scene{SketchConfig{}};
    // Refers into scene, so it has to be declared after it.
    ParameterMirror& mirror = scene.mirror;
    Settled settled;
};

TEST_F(MirrorTest, FirstUpdateCopiesEveryValueWithChangedFlagsAndNoEdges)
{
    // The pending 0.1 differs from the value on purpose: the first update ignores it and reports
    // no edge, and it copies the values although it is called with false.
    write(5, 0.75f, 0.1f);
    scene.updateParameterValues(false, pairs);
    for (int i = 0; i < displayParameterCount; ++i)
    {
        const size_t k = size_t(i);
        const float expected = i == 5 ? 0.75f : 0.25f;
        EXPECT_EQ(mirror.targetValues[k], expected);
        EXPECT_EQ(mirror.smoothedValues[k], expected);
        EXPECT_EQ(mirror.plainValues[k], normalisedToPlain(i, expected));
        EXPECT_EQ(mirror.smoothedPlainValues[k], mirror.plainValues[k]);
        EXPECT_TRUE(mirror.changed[k] && mirror.smoothedChanged[k]) << i;
        EXPECT_FALSE(mirror.wentUp[k] || mirror.wentDown[k] || mirror.smoothedWentUp[k] || mirror.smoothedWentDown[k]);
        EXPECT_EQ(*scene.parameterViews[k].value, mirror.plainValues[k]);
    }
    EXPECT_FALSE(mirror.transition.active.load()) << "the first update jumps";
    scene.updateParameterValues(false, pairs);
    EXPECT_FALSE(mirror.changed[0]) << "flags are per frame";
}

TEST_F(MirrorTest, PendingValueGivesItsEdgeAndThePairIsConsumed)
{
    struct Case
    {
        const char* name;
        float start, value, pending;
        bool up, down;
        float endsAt;
    };
    // The pending value is visited before the final one, and each move sets its edge: 0.2 to 0.9
    // to 0.5 goes up and then down. A pending value equal to the old target or to the new value
    // adds no move, which leaves a single edge.
    const Case cases[] = {
        {"switch off, on and off between frames", 0.0f, 0.0f, 1.0f, true, true, 0.0f},
        {"switch on, off and on between frames", 1.0f, 1.0f, 0.0f, true, true, 1.0f},
        {"moved up past a pending peak", 0.2f, 0.5f, 0.9f, true, true, 0.5f},
        {"pending equal to the target", 0.2f, 0.6f, 0.2f, true, false, 0.6f},
        {"no pending value", 0.2f, 0.1f, 0.1f, false, true, 0.1f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs its own sketch, because only a first update takes the start value
        // without edges.
        KelSketchAbstract fresh{SketchConfig{}};
        write(1, c.start, c.start);
        fresh.updateParameterValues(false, pairs);
        write(1, c.value, c.pending);
        fresh.updateParameterValues(true, pairs);
        EXPECT_EQ(fresh.mirror.wentUp[1], c.up);
        EXPECT_EQ(fresh.mirror.wentDown[1], c.down);
        EXPECT_EQ(fresh.mirror.smoothedWentUp[1], c.up);
        EXPECT_EQ(fresh.mirror.smoothedWentDown[1], c.down);
        EXPECT_EQ(fresh.mirror.targetValues[1], c.endsAt);
        // Set even where the value ends where it began, as in the two switch cases.
        EXPECT_TRUE(fresh.mirror.changed[1]);
        EXPECT_EQ(read(1).pending, read(1).value) << "the pending value is consumed";
    }
}

TEST_F(MirrorTest, UnflaggedFramesLeaveThePairsAlone)
{
    frame(false);
    write(3, 0.5f, 0.9f);
    frame(false);
    // Neither side moves without the flag: the mirror keeps its old target and the pair keeps its
    // pending value for a later update.
    EXPECT_EQ(mirror.targetValues[3], 0.25f);
    EXPECT_EQ(read(3).pending, 0.9f);
}

TEST_F(MirrorTest, ChangeIsSmoothedOverSixFramesAndSettlesInTheSeventh)
{
    frame(false);
    write(6, 1.0f, 1.0f);
    const float c = mirror.transition.coefficient.load();
    float expected = 0.25f;
    // Frames N .. N+5 smooth, frame N+6 lands exactly.
    for (int f = 0; f < 6; ++f)
    {
        // Only the first frame is flagged; the glide goes on by itself afterwards. With the
        // coefficient of a 100 ms transition, 0.4346, the first frame moves 0.25 to about 0.674.
        scene.updateParameterValues(f == 0, pairs);
        expected = 1.0f * (1 - c) + expected * c;
        EXPECT_NEAR(mirror.smoothedValues[6], expected, 1e-6f) << "frame " << f;
        EXPECT_TRUE(mirror.smoothedChanged[6]);
        // During the glide the plain value is converted without snapping; the snapped conversion
        // returns once the value has landed.
        EXPECT_EQ(mirror.smoothedPlainValues[6], unsnappedNormalisedToPlain(6, mirror.smoothedValues[6]));
        EXPECT_NEAR(mirror.transition.progress.load(), f / 6.0f, 1e-6f);
        scene.advanceTransition();
        EXPECT_EQ(settled.count, 0);
    }
    // Six steps have brought the progress to 1, so this update takes the target itself instead of
    // leaving the last 0.7 % of the distance.
    scene.updateParameterValues(false, pairs);
    EXPECT_EQ(mirror.smoothedValues[6], 1.0f);
    EXPECT_EQ(mirror.smoothedPlainValues[6], normalisedToPlain(6, 1.0f));
    scene.advanceTransition();
    EXPECT_FALSE(mirror.transition.active.load());
    EXPECT_EQ(settled.count, 0);
    scene.updateParameterValues(false, pairs);
    EXPECT_EQ(settled.count, 1) << "emitted in the update after the transition ended";
    frame(false);
    EXPECT_EQ(settled.count, 1);
}

TEST_F(MirrorTest, ChangeDuringATransitionRestartsIt)
{
    frame(false);
    write(2, 0.5f, 0.5f);
    frame(true);
    frame(false);
    frame(false);
    write(2, 0.9f, 0.9f);
    // Three frames have taken the progress to one half. The new value sends it back to 0, so the
    // glide to 0.9 gets its full length.
    scene.updateParameterValues(true, pairs);
    EXPECT_EQ(mirror.transition.progress.load(), 0.0f);
    EXPECT_TRUE(mirror.transition.active.load());
}

TEST(ValueTransitionTest, DurationSetsStepAndCoefficient)
{
    ValueTransition t;
    t.setDurationMs(100);
    // The step is one frame's share of the duration, 16.67 / 100. The coefficient is exp(-5 ×
    // step), so whatever the duration, a whole run leaves the same residual, exp(-5).
    EXPECT_NEAR(t.step.load(), 0.16666667f, 1e-7f);
    EXPECT_NEAR(t.coefficient.load(), 0.4345982f, 1e-6f);
    t.setDurationMs(250);
    EXPECT_NEAR(t.step.load(), 1 / 15.0f, 1e-7f);
    EXPECT_NEAR(t.coefficient.load(), 0.7165313f, 1e-6f);
    EXPECT_NEAR(t.residual.load(), std::exp(-5.0f), 1e-8f);
}

TEST(ValueTransitionTest, HoldsRepeatAndARestartKeepsItRunning)
{
    ValueTransition t;
    t.setDurationMs(100);
    t.holdFrames = 2;
    t.active = true;
    t.progress = 0;
    int frames = 0;
    while (t.active.load() && frames < 100)
    {
        t.advance();
        ++frames;
    }
    // Two holds repeat the run twice, and each run takes seven calls: 3 × 7 = 21.
    EXPECT_EQ(frames, 21) << "three runs of six steps, each ended by a frame at 1";
    EXPECT_TRUE(t.emitSettled.load());

    t.active = true;
    t.progress = 0.5f;
    // The restart is looked at only when a call finds the progress at 1. The first call therefore
    // just jumps there, and the second uses up both flags.
    t.restartPending = true;
    t.finishNow = true;
    t.advance();
    EXPECT_EQ(t.progress.load(), 1.0f) << "finishing jumps to the end";
    t.advance();
    EXPECT_TRUE(t.active.load()) << "a pending restart keeps it active";
    EXPECT_FALSE(t.restartPending.load());
    EXPECT_FALSE(t.finishNow.load());
}

TEST(UnsnappedConversionTest, MatchesTheSnappedConversionAwayFromSnapping)
{
    // Where the snapped conversion rounds to a coarse step, the unsnapped one
    // must still agree within that step; the ends must agree exactly enough.
    for (int index : {2, 3, 4, 5, 6, 7, 11, 13, 14, 16, 22})
        for (float x : {0.0f, 0.37f, 1.0f})
        {
            const float snapped = normalisedToPlain(index, x);
            const float raw = unsnappedNormalisedToPlain(index, x);
            // The tolerance is 1 for plain values up to 100 and 1 % above that.
            EXPECT_NEAR(raw, snapped, std::max(1.0f, std::abs(snapped) * 0.01f)) << index << " at " << x;
        }
    EXPECT_NEAR(unsnappedNormalisedToPlain(15, 0.7f), convertToPlain(15, 0.7f), 0.05f);
    // For index 19 the unsnapped conversion hands the normalised value back unchanged.
    EXPECT_EQ(unsnappedNormalisedToPlain(19, 0.3f), 0.3f);
}
} // namespace
