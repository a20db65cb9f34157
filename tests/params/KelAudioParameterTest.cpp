/*
 * Checks a single parameter from construction to its use on the audio thread: identity taken from
 * the table, snapping, change reports, gestures, excluded values, conversion caches and links
 * between parameters. Values appear in two forms, normalised 0 to 1 in setValue and getValue and
 * plain units in mPlainValue, and many expectations convert between them by parameter index. The
 * fixture gives its tests a new processor with default values, while the construction and link
 * tests build their own objects. HostEvents listens to one parameter as a host would and records
 * begins, ends and notified values.
 */
#include "KelAudioParameter.h"
#include "ParameterConversions.h"
#include "ParameterTestProcessor.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using juce::KelAudioParameter;

namespace
{
class KelAudioParameterTest : public ::testing::Test
{
protected:
    // Declared before the references because members are initialised in order, and these bind to
    // parameters the processor holds.
    ParameterTestProcessor processor;
    KelAudioParameter& lowCutFreq = processor.parameter(2);
    KelAudioParameter& bassGain = processor.parameter(5);
    KelAudioParameter& masterGain = processor.parameter(15);
    KelAudioParameter& processingMode = processor.parameter(16);
};
} // namespace

TEST_F(KelAudioParameterTest, IdentityFollowsTheTable)
{
    const std::set<int> discrete{0, 1, 10, 16, 17, 19, 20, 21};
    for (int i = 0; i < numParameters; ++i)
    {
        KelAudioParameter& p = processor.parameter(i);
        const ParameterSpec& spec = parameterTable[size_t(i)];
        EXPECT_EQ(p.getParameterID(), juce::String(i));
        EXPECT_EQ(p.getName(100), juce::String(spec.name));
        // JUCE uses the version hint to keep the order of Audio Unit parameters stable when more
        // are added, so indices from 22 on carry a larger one.
        EXPECT_EQ(p.getVersionHint(), i >= 22 ? 199680 : 65536);
        EXPECT_EQ(p.getNumSteps(), int(spec.stepCount));
        EXPECT_EQ(p.isDiscrete(), discrete.count(i) == 1) << i;
        EXPECT_TRUE(p.isAutomatable());
        EXPECT_FALSE(p.isMetaParameter());
        EXPECT_EQ(p.getLabel(), "");
        EXPECT_EQ(p.mPlainValue.load(), spec.defaultValue);
        EXPECT_FLOAT_EQ(p.getValue(), convertToNormalised(i, spec.defaultValue));
        EXPECT_FLOAT_EQ(p.getDefaultValue(), std::clamp(convertToNormalised(i, spec.defaultValue), 0.0f, 1.0f));
    }
    EXPECT_NEAR(masterGain.getDefaultValue(), 0.69328f, 1e-5f);
    EXPECT_EQ(processor.parameter(0).getNumSteps(), 2);
}

TEST(KelAudioParameterConstruction, RejectsIdsOutsideTheTable)
{
    // The ID itself is read as the table index here, and only its plain decimal spelling counts:
    // "007", "05" and " 5" are refused although a lenient parser would read numbers from them.
    for (const char* id : {"24", "-1", "x", "", "1.5", "007", "05", " 5"})
    {
        try
        {
            KelAudioParameter p(juce::ParameterID(id, 1), "bad", 0.0f);
            FAIL() << id;
        }
        catch (const std::out_of_range& e)
        {
            // The wording is checked as well as the type, so an exception with another message
            // fails.
            EXPECT_STREQ(e.what(), "array::at") << id;
        }
    }
}

TEST(KelAudioParameterConstruction, ExplicitIndexUnderAnotherId)
{
    // With an explicit index the ID need not be a number: 5 selects the table entry and "p5" is
    // only the name the host sees.
    KelAudioParameter bass(juce::ParameterID("p5", 1), "Bass Gain", 3.0f, 5);
    EXPECT_EQ(bass.getParameterID(), "p5");
    EXPECT_EQ(bass.mIndex, 5);
    EXPECT_EQ(bass.mPlainValue.load(), 3.0f);

    for (const int index : {24, -1})
    {
        try
        {
            KelAudioParameter p(juce::ParameterID("p", 1), "bad", 0.0f, index);
            FAIL() << index;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(), "array::at") << index;
        }
    }
}

TEST(KelAudioParameterConstruction, DefaultFromTheDefaultPreset)
{
    ParameterTestProcessor processor({{5, 3.0f}, {15, 40.0f}});
    EXPECT_EQ(processor.parameter(5).mPlainValue.load(), 3.0f);
    // Bass gain runs from -15 to 15, so a default of 3 is (3 + 15) / 30 = 0.6.
    EXPECT_FLOAT_EQ(processor.parameter(5).getDefaultValue(), 0.6f);
    EXPECT_EQ(processor.parameter(15).mDefault.load(), 12.0f); // limited to the range
}

TEST_F(KelAudioParameterTest, SetValueStoresTheSnappedValue)
{
    // Halfway along a logarithmic range from 10 to 20000 is sqrt(10 * 20000) = 447.2, which snaps
    // to 447. Reading it back therefore gives slightly less than 0.5.
    lowCutFreq.setValue(0.5f);
    EXPECT_EQ(lowCutFreq.mPlainValue.load(), 447.0f);
    EXPECT_FLOAT_EQ(lowCutFreq.getValue(), convertToNormalised(2, 447.0f));
    EXPECT_NE(lowCutFreq.getValue(), 0.5f);

    // 1.7 converts to -15 + 1.7 * 30 = 36 and is held at 15; -0.2 below converts to -21 and is
    // held at -15.
    bassGain.setValue(1.7f); // outside 0..1: converted, then snapped to the range
    EXPECT_EQ(bassGain.mPlainValue.load(), 15.0f);
    bassGain.setValue(-0.2f);
    EXPECT_EQ(bassGain.mPlainValue.load(), -15.0f);
}

TEST_F(KelAudioParameterTest, NonFiniteValuesAreIgnored)
{
    bassGain.setValue(0.6f);
    float current = 0, previous = 0;
    // Takes the report of 0.6 first, so a report at the end could come only from the bad values.
    ASSERT_TRUE(bassGain.takeChangedValue(current, previous));
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
        bassGain.setValue(bad);
    EXPECT_EQ(bassGain.mPlainValue.load(), 3.0f);
    EXPECT_FALSE(bassGain.takeChangedValue(current, previous));
}

TEST_F(KelAudioParameterTest, ChangesAreReportedOncePerConsumer)
{
    float current = -1, previous = -1;
    EXPECT_FALSE(bassGain.takeChangedValue(current, previous));
    // Without a change the outputs are left alone, which the -1 shows.
    EXPECT_EQ(current, -1.0f);
    EXPECT_EQ(bassGain.mPlainForUI.load(), 0.0f); // starts at the default
    EXPECT_EQ(bassGain.mPlainForProcessor.load(), 0.0f);

    bassGain.setValue(0.6f);
    ASSERT_TRUE(bassGain.takeChangedValue(current, previous));
    // The previous value is the default, 0 in plain units and so 0.5 normalised.
    EXPECT_FLOAT_EQ(previous, 0.5f);
    EXPECT_FLOAT_EQ(current, 0.6f);
    EXPECT_FALSE(bassGain.takeChangedValue(current, previous));

    // The processor's copy is independent of the editor's.
    EXPECT_EQ(bassGain.mPlainForProcessor.exchange(bassGain.mPlainValue.load()), 0.0f);

    // Storing the same value again is no change for the previous-value copies.
    bassGain.setValue(0.6f);
    EXPECT_EQ(bassGain.mPlainForProcessor.load(), 3.0f);
    // A store raises the report even when the value is equal. Previous is 0.6 this time because
    // taking the last report moved the editor's copy forward.
    ASSERT_TRUE(bassGain.takeChangedValue(current, previous));
    EXPECT_FLOAT_EQ(previous, 0.6f);
}

TEST_F(KelAudioParameterTest, OverlappingGesturesGiveOneBeginAndOneEnd)
{
    HostEvents host(bassGain);
    bassGain.beginGesture(KelAudioParameter::pointerGesture);
    bassGain.beginGesture(KelAudioParameter::keyboardGesture);
    bassGain.endGesture(KelAudioParameter::pointerGesture);
    // The keyboard gesture is still open, so the host must not hear an end yet. It is told only of
    // the first begin and the last end across all sources.
    EXPECT_EQ(host.ends, 0);
    bassGain.endGesture(KelAudioParameter::keyboardGesture);
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);
}

TEST_F(KelAudioParameterTest, StrayEndsAreIgnored)
{
    HostEvents host(bassGain);
    bassGain.endGesture(0); // nothing open
    EXPECT_EQ(host.ends, 0);

    bassGain.beginGesture(0);
    bassGain.endGesture(1); // source 1 has nothing open: source 0 stays open
    EXPECT_EQ(host.ends, 0);
    EXPECT_EQ(bassGain.mGestureCounts.at(0), 1);
    EXPECT_EQ(bassGain.mGestureCounts.at(1), 0);
    bassGain.endGesture(0);
    // A second end finds the source already closed and must not reach the host.
    bassGain.endGesture(0);
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);

    bassGain.beginGesture(7); // an unknown source is counted from 0
    EXPECT_EQ(host.begins, 2);
    bassGain.endGesture(7);
    EXPECT_EQ(host.ends, 2);
}

TEST_F(KelAudioParameterTest, SetValueWithGestureNotifiesInsideOneGesture)
{
    HostEvents host(bassGain);
    bassGain.setValueWithGesture(0.6f, true);
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);
    EXPECT_EQ(host.values, (std::vector<float>{0.6f}));
    // The call opens and closes its gesture under source 2, whose count has to be back at 0.
    EXPECT_EQ(bassGain.mGestureCounts.at(2), 0);

    // With false the value is stored, -15 + 0.7 * 30 = 6, but listeners hear nothing, so the list
    // keeps its single entry.
    bassGain.setValueWithGesture(0.7f, false);
    EXPECT_EQ(host.values.size(), 1u);
    EXPECT_EQ(bassGain.mPlainValue.load(), 6.0f);
}

TEST_F(KelAudioParameterTest, LockedParametersIgnoreValuesButStillNotify)
{
    HostEvents host(bassGain);
    bassGain.mEditable = false;
    bassGain.setValue(0.9f);
    float current, previous;
    EXPECT_EQ(bassGain.mPlainValue.load(), 0.0f);
    EXPECT_FALSE(bassGain.takeChangedValue(current, previous));

    // Listeners get the requested 0.9, not the 0 still held, and no gesture is opened around it.
    bassGain.setValueWithGesture(0.9f, true);
    EXPECT_EQ(host.begins, 0);
    EXPECT_EQ(host.values, (std::vector<float>{0.9f}));
    EXPECT_EQ(bassGain.mPlainValue.load(), 0.0f);

    // mEditable and mEnabled are separate locks; either one alone stops a store.
    bassGain.mEditable = true;
    bassGain.mEnabled = false;
    bassGain.setValue(0.9f);
    EXPECT_EQ(bassGain.mPlainValue.load(), 0.0f);
}

TEST_F(KelAudioParameterTest, AllowedValues)
{
    for (float v : {0.0f, 1.0f, 2.0f, 2.6f, 3.0f, 4.0f})
        EXPECT_TRUE(processingMode.isValueAllowed(v)) << v;
    processingMode.mExcludedValues = {3.0f, 4.0f};
    EXPECT_FALSE(processingMode.isValueAllowed(3.0f));
    EXPECT_FALSE(processingMode.isValueAllowed(4.0f));
    // Exclusion compares the value as given, without snapping it first, so 2.6 stays allowed while
    // 3 is excluded.
    EXPECT_TRUE(processingMode.isValueAllowed(2.6f));
    EXPECT_TRUE(processingMode.isValueAllowed(2.0f));
    for (float v : {4.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_FALSE(processingMode.isValueAllowed(v)) << v;

    bassGain.mExcludedValues = {0.0f};
    EXPECT_FALSE(bassGain.isValueAllowed(-0.0f)); // +0 and -0 are one value
    EXPECT_TRUE(bassGain.isValueAllowed(-15.0f));
    EXPECT_FALSE(bassGain.isValueAllowed(15.1f));
}

TEST_F(KelAudioParameterTest, ConversionCachesFollowTheirInput)
{
    EXPECT_EQ(lowCutFreq.convertValue(0, 1234.5f), 1230.0f);
    // The repeat may be answered from the cache and has to give the same result.
    EXPECT_EQ(lowCutFreq.convertValue(0, 1234.5f), 1230.0f);
    EXPECT_EQ(lowCutFreq.convertValue(1, 77.0f), 77.0f);
    EXPECT_FLOAT_EQ(lowCutFreq.convertValue(2, 447.0f), convertToNormalised(2, 447.0f));
    // NaN gives the low end of the range. It never compares equal, not even to itself, so the next
    // line makes sure that a normal value after it gets its own result and not a leftover 10.
    EXPECT_EQ(lowCutFreq.convertValue(0, std::numeric_limits<float>::quiet_NaN()), 10.0f);
    EXPECT_EQ(lowCutFreq.convertValue(0, 20.0f), 20.0f);
}

TEST_F(KelAudioParameterTest, NamedConversionsAreTheirModes)
{
    for (const float plain : {10.0f, 447.0f, 1234.5f, 20000.0f})
    {
        // Compared exactly, not within a tolerance: the named calls must return the same bits as
        // the table's conversion functions.
        EXPECT_EQ(lowCutFreq.snappedPlain(plain), snapParameterValue(2, plain)) << plain;
        EXPECT_EQ(lowCutFreq.normalisedFromPlain(plain), convertToNormalised(2, plain)) << plain;
    }
}

TEST(KelAudioParameterLinks, SwitchAndSourceDriveAFollower)
{
    ParameterTestProcessor processor;
    KelAudioParameter& linkSwitch = processor.parameter(1); // identity map: normalised = plain
    KelAudioParameter& source = processor.parameter(6);     // 0..100 %
    KelAudioParameter& follower = processor.parameter(9);   // 0..100 %
    // Kind 2 makes a parameter the switch of a link and kind 1 its source.
    linkSwitch.mLinkKind = 2;
    source.mLinkKind = 1;
    // A link is entered on both sides under parameter indices: leaders list their follower, and
    // the follower lists its leaders.
    linkSwitch.mFollowers[9] = &follower;
    source.mFollowers[9] = &follower;
    follower.mLeaders[1] = &linkSwitch;
    follower.mLeaders[6] = &source;
    HostEvents host(follower);

    EXPECT_TRUE(source.isMetaParameter());
    source.setValue(0.4f); // switch off: the follower keeps its value
    EXPECT_EQ(follower.mPlainValue.load(), 50.0f);

    linkSwitch.setValue(1.0f); // switch on: the follower takes the source and is locked
    EXPECT_EQ(follower.mPlainValue.load(), 40.0f);
    EXPECT_FALSE(follower.mEnabled.load());
    follower.setValue(0.9f);
    EXPECT_EQ(follower.mPlainValue.load(), 40.0f);

    // The lock stops setValue on the follower but not the update that comes from its source.
    source.setValue(0.25f);
    EXPECT_EQ(follower.mPlainValue.load(), 25.0f);

    linkSwitch.setValue(1.0f); // no change of the switch: nothing happens
    // The follower has moved to 40 and then 25 by now without its listeners being told; they hear
    // of it only on release, with the value it then holds, 0.25.
    EXPECT_TRUE(host.values.empty());

    linkSwitch.setValue(0.0f); // switch off again: listeners told, follower released
    EXPECT_TRUE(follower.mEnabled.load());
    EXPECT_EQ(host.values, (std::vector<float>{0.25f}));
    follower.setValue(0.9f);
    EXPECT_EQ(follower.mPlainValue.load(), 90.0f);

    follower.updateLinks(5); // not a leader: nothing
    EXPECT_EQ(follower.mPlainValue.load(), 90.0f);
}

TEST(KelAudioParameterLinks, DspLinkReachesTheHostWhileItLives)
{
    struct Host : KelDspLinkTarget
    {
        int calls = 0;
        void handleParameterLink(KelMetaParameter& follower, KelMetaParameter& leader) override
        {
            ++calls;
            EXPECT_EQ(follower.mIndex, 4);
            EXPECT_EQ(leader.mIndex, 3);
        }
    };
    ParameterTestProcessor processor;
    KelAudioParameter& leader = processor.parameter(3);
    KelAudioParameter& follower = processor.parameter(4);
    // Kind 3 passes a change of the leader to the object in the follower's mDspHost.
    leader.mLinkKind = 3;
    leader.mFollowers[4] = &follower;
    follower.mLeaders[3] = &leader;
    leader.setValue(0.5f); // no host handed over yet
    auto host = std::make_shared<Host>();
    follower.mDspHost = host;
    leader.setValue(0.6f);
    EXPECT_EQ(host->calls, 1);
    host.reset();
    // Nothing can be counted after the reset; like the change made before a host was set, this one
    // passes by not crashing.
    leader.setValue(0.7f);
}

TEST_F(KelAudioParameterTest, AudioThreadValuePathDoesNotAllocateOrLock)
{
    // Without the sanitizer runtime the loop would pass without checking anything, so the test
    // reports a skip instead.
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    // Collecting the results keeps the compiler from dropping calls whose values would otherwise
    // go unused.
    float sum = 0;
    {
        // The inner braces end the scope before the final expectation, so the test framework's own
        // work is not held to real-time rules.
        mrvtest::RealtimeScope realtime;
        for (int k = 0; k < 100; ++k)
        {
            lowCutFreq.setValue(float(k) / 99.0f);        // MIDI-driven change
            lowCutFreq.mHostNotifyPending.exchange(true);
            const float plain = lowCutFreq.mPlainValue.load();
            sum += lowCutFreq.mPlainForProcessor.exchange(plain);
            sum += lowCutFreq.convertValue(0, plain);    // the per-block snapped value
            sum += lowCutFreq.getValue();
            sum += float(lowCutFreq.isValueAllowed(plain));
        }
    }
    EXPECT_GT(sum, 0.0f);
}
