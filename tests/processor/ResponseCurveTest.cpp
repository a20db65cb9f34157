// The processor's response curve for hosts: the display's model at the
// parameters' snapped values and the processor's rate, nothing for curve types
// other than EQ, and never beyond ±144 dB.
#include "KelAudioProcessor.h"
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "PassThroughDspHost.h"
#include "ResponseCurveModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace P = ParameterIndex;

class ResponseCurve : public ::testing::Test
{
protected:
    void setPlain(int index, float plain)
    {
        processor.getParameters()[index]->setValueNotifyingHost(plainToNormalised(index, plain));
    }

    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};
};

TEST_F(ResponseCurve, OnlyTheEqTypeHasACurve)
{
    using Type = juce::AudioProcessor::CurveData::Type;
    for (const Type type : {Type::Dynamics, Type::GainReduction, Type::Unknown})
    {
        const auto data = processor.getResponseCurve(type);
        EXPECT_FALSE(data.curve);
        EXPECT_TRUE(data.xRange.isEmpty() && data.yRange.isEmpty());
    }
    const auto eq = processor.getResponseCurve(Type::EQ);
    ASSERT_TRUE(eq.curve);
    EXPECT_EQ(eq.xRange, juce::Range<float>(20, 20000));
    EXPECT_EQ(eq.yRange, juce::Range<float>(-18, 18));
}

// The curve is taken when asked for: later changes do not move it.
TEST_F(ResponseCurve, SnapshotOfTheModelAtTheSettings)
{
    setPlain(P::bassGain, 12);
    setPlain(P::highCutOn, 1);
    setPlain(P::highCutFreq, 5000);
    std::array<float, 24> values{};
    for (int i = 0; i < 24; ++i)
        values[size_t(i)] = normalisedToPlain(i, processor.getParameters()[i]->getValue());
    const auto eq = processor.getResponseCurve(juce::AudioProcessor::CurveData::Type::EQ);
    setPlain(P::bassGain, -12);
    for (const float hz : {20.0f, 100.0f, 1000.0f, 5000.0f, 12000.0f, 20000.0f})
        EXPECT_NEAR(eq.curve(hz), filterMagnitudeDb(values.data(), hz), 1e-4f) << hz;
    EXPECT_GT(eq.curve(30.0f), 11.0f);
}

// With a rate the curve is the chain's at that rate: a high cut near half of
// 48 kHz falls away faster than at the 96 kHz of a query without one.
TEST_F(ResponseCurve, FollowsTheRateTheChainRunsAt)
{
    setPlain(P::bassGain, 15);
    setPlain(P::bassSlope, 100);
    setPlain(P::bassFreq, 60);
    setPlain(P::highCutOn, 1);
    setPlain(P::highCutFreq, 12000);
    std::array<float, 24> values{};
    for (int i = 0; i < 24; ++i)
        values[size_t(i)] = normalisedToPlain(i, processor.getParameters()[i]->getValue());
    processor.setRateAndBufferSizeDetails(48000.0, 512);
    const auto eq = processor.getResponseCurve(juce::AudioProcessor::CurveData::Type::EQ);
    const SettingResponse at48k(values.data(), 48000.0);
    for (const float hz : {20.0f, 60.0f, 100.0f, 1000.0f, 12000.0f, 20000.0f})
        EXPECT_EQ(eq.curve(hz), at48k.db(hz)) << hz;
    EXPECT_LT(eq.curve(20000.0f), filterMagnitudeDb(values.data(), 20000.0f) - 1.0f);
}

TEST_F(ResponseCurve, ClampedAndNeverNaN)
{
    setPlain(P::lowCutOn, 1);
    setPlain(P::lowCutFreq, 20000);
    setPlain(P::lowCutSlope, 48);
    setPlain(P::highCutOn, 1);
    setPlain(P::highCutFreq, 10);
    setPlain(P::highCutSlope, 48);
    const auto eq = processor.getResponseCurve(juce::AudioProcessor::CurveData::Type::EQ);
    for (const float hz : {0.0f, -5.0f, 1e-3f, 20.0f, 1000.0f, 47999.0f, 1e9f, std::nanf(""), INFINITY})
    {
        const float db = eq.curve(hz);
        EXPECT_FALSE(std::isnan(db)) << hz;
        EXPECT_GE(db, -144.0f) << hz;
        EXPECT_LE(db, 144.0f) << hz;
    }
    EXPECT_EQ(eq.curve(20.0f), -144.0f) << "two opposite 48 dB/oct cuts leave nothing at 20 Hz";
}
} // namespace
