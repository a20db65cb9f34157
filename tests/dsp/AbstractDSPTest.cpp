/*
 * Exercises the bookkeeping a processing node inherits: comparing host configurations, tracking
 * parameter and transport changes within a block, and passing a reset on to helper objects. The
 * tests drive a small subclass in the order a host would, setters first, then beginBlock,
 * processing and endBlock. Change flags and edges build up from the setters and stay readable
 * until endBlock clears them. A new node starts with its change flags set, so several tests call
 * endBlock once up front to begin from a quiet state. The last test repeats the whole cycle under
 * a real-time check.
 */
#include "MRVAbstractDSP.h"
#include "MRVEasingFloat.h"
#include "RealtimeSanitizer.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace
{
MRVAbstractDSP::HostConfig stereoConfig(int blockSize = 512, double sampleRate = 48000.0)
{
    // The auxiliary channel count and layout keep the struct's own defaults. The equality test
    // sets them to 2 and 0 and expects a difference, so neither default may become that value.
    MRVAbstractDSP::HostConfig config;
    config.maxBlockSize = blockSize;
    config.sampleRate = sampleRate;
    config.numInputChannels = 2;
    config.numOutputChannels = 2;
    config.inputLayout = 1;
    config.outputLayout = 1;
    config.channelTypes = {1, 2};
    config.pluginFormat = 3;
    return config;
}

// A small parameter table: three parameters with their defaults; the snap
// hook rounds to halves.
DspParameterInfo testParameter(int index, float minValue, float maxValue, float defaultValue)
{
    DspParameterInfo info;
    info.index = index;
    info.minValue = minValue;
    info.maxValue = maxValue;
    info.defaultValue = defaultValue;
    return info;
}
const DspParameterInfo testTable[] = {testParameter(0, 0, 1, 1), testParameter(1, -12, 12, -3),
                                      testParameter(2, 20, 20000, 1000)};
// Must equal the length of testTable: it is handed to the base together with the table, and the
// tests index the table up to it.
constexpr unsigned numTestParameters = 3;

// Doubling before rounding gives a grid of 0.5: -2.8 becomes -5.6, rounds to -6 and returns -3.
// std::round takes ties away from zero, so 0.25 snaps up to 0.5.
float snapToHalves(unsigned, float plain) { return std::round(plain * 2.0f) / 2.0f; }

// A minimal node: counts the calls the base makes into it.
struct TestNode : MRVAbstractDSP
{
    // Passing nullptr for snapHook yields an empty hook, not the default one; a test relies on
    // this to provoke std::bad_function_call.
    explicit TestNode(unsigned option = 0, const MRVAbstractDSP::HostConfig& config = stereoConfig(),
                      ValueHook snapHook = snapToHalves)
        : MRVAbstractDSP(config, option, testTable, numTestParameters, 0, 6, std::move(snapHook),
                         [](unsigned, float v) { return v / 100.0f; })
    {
    }
    // The per-block state a node reads, open to the checks.
    using MRVAbstractDSP::mContextHost;
    using MRVAbstractDSP::mContextMain;
    using MRVAbstractDSP::mContextMono;
    using MRVAbstractDSP::mContextStereo;
    using MRVAbstractDSP::mFrameRate;
    using MRVAbstractDSP::mInnerBlockSize;
    using MRVAbstractDSP::mInnerRate;
    using MRVAbstractDSP::mInnerSampleRate;
    using MRVAbstractDSP::mListening;
    using MRVAbstractDSP::mOuterBlockSize;
    using MRVAbstractDSP::mOuterSampleRate;
    using MRVAbstractDSP::mParameters;
    using MRVAbstractDSP::mPlaying;
    using MRVAbstractDSP::mPpqPosition;
    using MRVAbstractDSP::mResetter;
    using MRVAbstractDSP::mTempoChanged;
    using MRVAbstractDSP::mTimeInSeconds;

    // Declaring this overload hides the base's other process overloads, so a caller needs a base
    // reference to reach the 64-bit one.
    void process(float* const*, float* const*, float* const*, unsigned, bool) override {}
    // Reached on two paths that the tests tell apart by the count: beginBlock after playback
    // starts, and reset.
    void clearState() override { ++clears; }
    int clears = 0;
};
} // namespace

TEST(HostConfig, EqualOnlyWhenAllFieldsAre)
{
    const auto base = stereoConfig();
    EXPECT_EQ(base, stereoConfig());
    // Each entry alters one field to a value that differs from stereoConfig, or the inequality
    // below would fail for the wrong reason. The two channelTypes entries cover a shorter list and
    // the same list in another order.
    const std::function<void(MRVAbstractDSP::HostConfig&)> changes[] = {
        [](auto& c) { c.maxBlockSize = 256; },
        [](auto& c) { c.sampleRate = 44100; },
        [](auto& c) { c.numInputChannels = 1; },
        [](auto& c) { c.numOutputChannels = 1; },
        [](auto& c) { c.numAuxInputChannels = 2; },
        [](auto& c) { c.inputLayout = 2; },
        [](auto& c) { c.outputLayout = 2; },
        [](auto& c) { c.auxLayout = 0; },
        [](auto& c) { c.channelTypes = {1}; },
        [](auto& c) { c.channelTypes = {2, 1}; },
        [](auto& c) { c.pluginFormat = 0; },
    };
    for (const auto& change : changes)
    {
        // A fresh copy per change, so that a field missing from the comparison cannot hide behind
        // an earlier change.
        auto other = stereoConfig();
        change(other);
        EXPECT_NE(base, other);
    }
    auto nan = stereoConfig();
    nan.sampleRate = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nan, nan) << "a NaN sample rate never compares equal";
}

TEST(AbstractDSP, NewNodeSeesEveryParameterChangedAtItsDefault)
{
    TestNode node;
    ASSERT_EQ(node.mParameters.size(), numTestParameters);
    for (unsigned i = 0; i < numTestParameters; ++i)
    {
        const auto& slot = node.mParameters[i];
        EXPECT_EQ(slot.value, testTable[i].defaultValue) << i;
        EXPECT_EQ(slot.previous, slot.value);
        EXPECT_TRUE(slot.changed);
        // Changed without a direction: a node computes everything from its parameters on the first
        // block, although no value has moved yet.
        EXPECT_FALSE(slot.wentUp || slot.wentDown);
    }
    EXPECT_TRUE(node.mTempoChanged);
    EXPECT_TRUE(node.mPlaying.changed);
    EXPECT_TRUE(node.mListening.changed);
    EXPECT_FALSE(node.mPlaying.value || node.mPlaying.started || node.mPlaying.stopped);
    EXPECT_EQ(node.getLatencySamples(), 0);
    EXPECT_FALSE(node.mInnerRate);
    ASSERT_NE(node.getMeterHub(), nullptr);
    EXPECT_EQ(node.getMeterHub()->getNumKinds(), 6u);
}

TEST(AbstractDSP, InnerAndOuterRatesFollowTheOption)
{
    struct Case
    {
        unsigned option;
        int innerBlock, outerBlock;
        double innerRate, outerRate;
    };
    // Option 2 doubles the inner side: 512 becomes 1024 samples and 48000 becomes 96000 Hz, so a
    // block lasts equally long on both sides. Option 1 keeps the sizes equal but still sets
    // mInnerRate.
    for (const Case c : {Case{0, 512, 512, 48000, 48000}, Case{1, 512, 512, 48000, 48000},
                         Case{2, 1024, 512, 96000, 48000}})
    {
        TestNode node(c.option);
        EXPECT_EQ(node.mInnerBlockSize, c.innerBlock) << c.option;
        EXPECT_EQ(node.mOuterBlockSize, c.outerBlock);
        EXPECT_EQ(node.mInnerSampleRate, c.innerRate);
        EXPECT_EQ(node.mOuterSampleRate, c.outerRate);
        EXPECT_EQ(node.mInnerRate, c.option != 0);
        // The main, mono and stereo contexts belong to the inner side, while the host context
        // keeps the outer block size and rate. An object must be built from the context of the
        // side it runs on.
        EXPECT_EQ(node.mContextMain.blockSize, unsigned(c.innerBlock));
        EXPECT_EQ(node.mContextMono.sampleRate, c.innerRate);
        EXPECT_EQ(node.mContextHost.blockSize, unsigned(c.outerBlock));
        EXPECT_EQ(node.mContextHost.sampleRate, c.outerRate);
        EXPECT_EQ(node.mContextMain.numChannels, 2u);
        EXPECT_EQ(node.mContextMono.numChannels, 1u);
        EXPECT_EQ(node.mContextStereo.numChannels, 2u);
        EXPECT_EQ(node.mContextMain.resetter, node.mResetter);
    }
}

TEST(AbstractDSP, ParameterChangesTrackEdgesUntilTheBlockEnds)
{
    TestNode node;
    // Drops the changed flags of a new node; otherwise the first check below would see the initial
    // flag and fail.
    node.endBlock();
    const float start = node.mParameters[1].value;

    node.setParameter(1, start, false);
    EXPECT_FALSE(node.mParameters[1].changed) << "the current value is no change";

    // The default is -3, so the value goes to 0 and then to -2 within one block. The first step
    // sets wentUp and the second wentDown without clearing it, and previous ends at 0, not at the
    // block's starting value.
    node.setParameter(1, start + 3, false);
    node.setParameter(1, start + 1, false);
    const auto& slot = node.mParameters[1];
    EXPECT_TRUE(slot.changed);
    EXPECT_TRUE(slot.wentUp);
    EXPECT_TRUE(slot.wentDown);
    EXPECT_EQ(slot.previous, start + 3) << "previous holds the value before the latest change";
    EXPECT_EQ(slot.value, start + 1);

    // slot is a reference into the node, so it shows the cleared flags, and previous catching up
    // with value, without being fetched again.
    node.endBlock();
    EXPECT_FALSE(slot.changed || slot.wentUp || slot.wentDown);
    EXPECT_EQ(slot.previous, slot.value);

    node.setParameter(99, 1.0f, false); // outside the slots: ignored
}

TEST(AbstractDSP, SnappingToTheCurrentValueIsNoChange)
{
    TestNode node;
    node.endBlock();
    const float current = node.mParameters[1].value;
    // -3 + 0.2 = -2.8, which the hook rounds back to -3. The comparison with the current value
    // must therefore come after snapping.
    const float nearby = current + 0.2f; // snaps back to the current value
    node.setParameter(1, nearby, true);
    EXPECT_FALSE(node.mParameters[1].changed);
    EXPECT_EQ(node.mParameters[1].value, current);

    // -3 + 1.26 = -1.74, doubled and rounded to -3, halved to -1.5: that is 1.5 above the start.
    node.setParameter(1, current + 1.26f, true);
    EXPECT_TRUE(node.mParameters[1].changed);
    EXPECT_EQ(node.mParameters[1].value, current + 1.5f);

    // With no hook, asking for a snap throws from the empty std::function, so a node built this
    // way must be given unsnapped values.
    TestNode unhooked(0, stereoConfig(), nullptr);
    unhooked.endBlock();
    EXPECT_THROW(unhooked.setParameter(1, current - 4, true), std::bad_function_call);
}

TEST(AbstractDSP, PlaybackStartClearsStateOnlyInRealTime)
{
    for (const bool offline : {false, true})
    {
        TestNode node;
        node.setNonRealtime(offline);
        node.beginBlock(); // not playing yet: nothing to clear
        node.endBlock();
        EXPECT_EQ(node.clears, 0);

        // The edge is set at once by the setter, but the state is cleared in the following
        // beginBlock, which is why the count is read after that call.
        node.setPlaying(true);
        EXPECT_TRUE(node.mPlaying.started);
        node.beginBlock();
        EXPECT_EQ(node.clears, offline ? 0 : 1) << "offline " << offline;
        node.endBlock();
        EXPECT_FALSE(node.mPlaying.started);

        node.setPlaying(true); // unchanged
        node.beginBlock();
        EXPECT_FALSE(node.mPlaying.changed);
        node.endBlock();

        // Stopping and restarting before the next block leaves the value where it was, yet both
        // edges stay visible, so a node can still react to the interruption.
        node.setPlaying(false);
        EXPECT_TRUE(node.mPlaying.stopped);
        node.setPlaying(true);
        EXPECT_TRUE(node.mPlaying.started && node.mPlaying.stopped) << "edges accumulate within a block";
    }
}

TEST(AbstractDSP, ListeningFollowsTheMeterHub)
{
    TestNode node;
    node.beginBlock();
    node.endBlock();
    EXPECT_FALSE(node.mListening.value);

    // The callback does nothing, as the presence of a subscriber is what counts. The flag is read
    // after beginBlock, so the subscription has to be in place before the block starts.
    node.getMeterHub()->subscribe(5, 2, [](const MeterData&) {}, SharedMeterTypes::DataPoint<bool>());
    node.beginBlock();
    EXPECT_TRUE(node.mListening.value);
    EXPECT_TRUE(node.mListening.started) << "the editor has just attached";
    node.endBlock();

    node.getMeterHub()->clearSubscriptions();
    node.beginBlock();
    EXPECT_TRUE(node.mListening.stopped);
}

TEST(AbstractDSP, TransportLatencyAndDoubleProcess)
{
    TestNode node;
    // The flag is already set on a new node, so this check alone proves little. After endBlock,
    // moving the position from 4 to 8 at an unchanged 120 must leave it clear.
    node.setTempoAndPosition(4.0, 120.0);
    EXPECT_TRUE(node.mTempoChanged);
    node.endBlock();
    node.setTempoAndPosition(8.0, 120.0);
    EXPECT_FALSE(node.mTempoChanged) << "same tempo";
    EXPECT_EQ(node.mPpqPosition, 8.0);
    node.setTimeInSeconds(2.5);
    node.setFrameRate(7);
    EXPECT_EQ(node.mTimeInSeconds, 2.5);
    EXPECT_EQ(node.mFrameRate, 7);

    // The first latency is kept for the life of the node in this test, and both getters report the
    // same 64.
    node.setLatencySamples(64);
    node.setLatencySamples(128);
    EXPECT_EQ(node.getLatencySamples(), 64) << "a second call is ignored";
    EXPECT_EQ(node.getLatency(), 64);

    try
    {
        // Calls through the base because TestNode's float overload hides the double one; a node
        // without 64-bit support throws when asked for it.
        MRVAbstractDSP& base = node;
        base.process(static_cast<double* const*>(nullptr), nullptr, nullptr, 0, false);
        FAIL() << "expected std::runtime_error";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Unimplemented 64-bit process function!");
    }
}

TEST(AbstractDSP, ResetReachesObjectsBuiltFromItsContexts)
{
    TestNode node;
    // One object is built from an inner context and one from the host context, to show that the
    // node's reset reaches both.
    MRVEasingFloat<float> gain(node.mContextMain);
    MRVEasingFloat<double> hostSide(node.mContextHost);
    // A new easing value has its jump pending. Advancing uses that up, so a pending jump seen
    // after reset must come from the reset.
    gain.advance(16);
    hostSide.advance(16);
    ASSERT_FALSE(gain.mJumpNext);
    node.reset();
    EXPECT_TRUE(gain.mJumpNext);
    EXPECT_TRUE(hostSide.mJumpNext);
    EXPECT_EQ(node.clears, 1);
}

TEST(AbstractDSPRealtime, BlockBookkeepingNeitherAllocatesNorLocks)
{
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    // Built before the real-time scope opens, since construction allocates.
    TestNode node;
    {
        mrvtest::RealtimeScope realtime;
        for (int block = 0; block < 50; ++block)
        {
            // The index cycles through the three parameters with unsnapped values, while the next
            // call puts parameter 1 through the snap hook, so both paths run inside the scope.
            node.setParameter(unsigned(block % 3), float(block), false);
            node.setParameter(1, float(block % 7), true);
            // Playing is on in one block out of three, which produces start and stop edges and
            // sends beginBlock through clearState as well.
            node.setPlaying(block % 3 == 0);
            node.setTempoAndPosition(block, 120);
            node.beginBlock();
            node.process(static_cast<float* const*>(nullptr), nullptr, nullptr, 0, false);
            node.postProcess(nullptr, 0);
            node.endBlock();
        }
    }
    SUCCEED();
}
