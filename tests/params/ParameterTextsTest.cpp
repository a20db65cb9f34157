/*
 * Checks how parameter values become texts and how texts become values again. Plain values go
 * straight to parameterValueText and parameterUnitText, while the host's path runs through the
 * parameters of a ParameterTestProcessor, which take normalised values. The last two tests read
 * texts back, first typed ones and then those the parameters wrote themselves. No state is shared
 * between the tests, so their order does not matter.
 */
#include "KelAudioParameter.h"
#include "ParameterConversions.h"
#include "ParameterTestProcessor.h"
#include "ParameterTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using juce::KelAudioParameter;

namespace
{
juce::String valueText(int index, float v, bool keepFormatAtZero = true)
{
    return parameterValueText(index, false, 0, keepFormatAtZero, v).text;
}

} // namespace

TEST(ParameterTexts, ValueTextsOfTheTable)
{
    struct Case { int index; float plain; const char* text; const char* unit; };
    // Many rows sit on both sides of a format change. 999 stays in Hz while 1000 becomes 1.00 kHz;
    // 9999 rounds to 10.00 with two decimals, while 10000 is written with one. For index 15,
    // -95.995 already reads -Inf and loses its unit, whereas -95.9 keeps its number and dB.
    const Case cases[] = {
        {2, 999, "999", "Hz"},      {2, 1000, "1.00", "kHz"},   {2, 9999, "10.00", "kHz"}, {2, 10000, "10.0", "kHz"},
        {2, 2500, "2.50", "kHz"},   {11, 12500, "12.5", "kHz"}, {3, 24, "24.0", "dB/Oct"}, {15, -96, "-Inf", ""},
        {15, -95.995f, "-Inf", ""}, {15, -95.9f, "-95.9", "dB"}, {22, 3, "+3.0", ""},       {22, 0, "0.0", ""},
        {22, -3, "-3.0", ""},       {14, 5.5f, "5.5", "%"},      {14, -5.5f, "-5.5", "%"},  {14, 0, "0", "%"},
        {14, 10, "10", "%"},        {14, 150, "150", "%"},       {16, 2, "Right Only", ""}, {16, 3, "Mid Only", ""},
        {0, 1, "On", ""},           {0, 0, "Off", ""},           {6, 50, "50", "%"},        {5, -15, "-15.0", "dB"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(valueText(c.index, c.plain), juce::String(c.text)) << c.index << " " << c.plain;
        // The unit needs the value as well as the index: index 2 answers Hz at 999 and kHz at
        // 1000.
        EXPECT_EQ(parameterUnitText(c.index, true, c.plain), juce::String(c.unit)) << c.index << " " << c.plain;
    }
    EXPECT_TRUE(parameterValueText(15, false, 0, true, -96).isSpecialText);
    EXPECT_FALSE(parameterValueText(15, false, 0, true, -95.9f).isSpecialText);
    // Every language gets the same texts in this product.
    EXPECT_EQ(parameterValueText(16, true, 2, false, 1).text, "Left Only");
}

TEST(ParameterTexts, FailuresThrow)
{
    // 24 and -1 are the indices just outside 0 to 23. Index 16 has the choices 0 to 4, so 5 and -1
    // are the nearest values without a text.
    EXPECT_THROW(parameterValueText(24, false, 0, true, 0), std::out_of_range);
    EXPECT_THROW(parameterUnitText(-1, true, 0), std::out_of_range);
    EXPECT_THROW(parameterValueText(16, false, 0, true, 5), std::out_of_range);
    EXPECT_THROW(parameterValueText(16, false, 0, true, -1), std::out_of_range);
    EXPECT_THROW(parameterValueText(0, false, 0, true, std::numeric_limits<float>::infinity()), std::out_of_range);
    // Unlike infinity, NaN does not throw here but reads as the zero value.
    EXPECT_EQ(parameterValueText(0, false, 0, true, std::numeric_limits<float>::quiet_NaN()).text, "Off");
}

TEST(ParameterTexts, HostTexts)
{
    ParameterTestProcessor processor;
    struct Case { int index; float plain; const char* text; };
    const Case cases[] = {
        {2, 999, "999 Hz"},      {2, 1000, "1.00 kHz"},  {2, 20, "20 Hz"},      {2, 2500, "2.50 kHz"},
        {11, 24000, "24.0 kHz"}, {3, 24, "24.0 dB/Oct"}, {15, -96, "-Inf"},     {15, -95.9f, "-95.9 dB"},
        {15, 0, "0.0 dB"},       {5, -0.0f, "0.0 dB"},   {14, 5.5f, "5.5 %"},   {14, -5.5f, "-5.5 %"},
        {14, 0, "0 %"},          {14, 150, "150 %"},     {16, 2, "Right Only"}, {19, 1, "On"},
        {22, 3, "+3.0 dB"},      {23, -3, "-3.0 dB"},    {22, 0, "0.0 dB"},     {18, 100, "100 %"},
        {7, 5000, "5.00 kHz"},
    };
    // JUCE takes the maximum text length as the second argument; the calls with 0 further down
    // still expect the whole text.
    for (const Case& c : cases)
        EXPECT_EQ(processor.parameter(c.index).getText(convertToNormalised(c.index, c.plain), 1024), juce::String(c.text))
            << c.index << " " << c.plain;

    // A value is snapped before it is written: 9999 Hz shows as 10.0 kHz.
    EXPECT_EQ(processor.parameter(2).getText(convertToNormalised(2, 9999.0f), 0), "10.0 kHz");
    // These calls take the plain value second. The space before the unit stays even when the unit
    // is empty, whereas getText above gives "Right Only" without it.
    EXPECT_EQ(processor.parameter(16).getTextWithUnit(0, 2), "Right Only ");
    EXPECT_EQ(processor.parameter(0).getTextWithUnit(3, 1), "On ");
    EXPECT_EQ(processor.parameter(15).getTextWithUnit(0, -0.0f), "0.0 dB");
}

TEST(ParameterTexts, DisallowedIntegersAreParenthesised)
{
    // Processing Mode allows all five values in this product; a table that
    // disallows one is simulated by setting bit 3.
    KelAudioParameter p(juce::ParameterID("16", 1), "Processing Mode", 0.0f);
    // Five choices span 0 to 4, so 0.75 stands for 0.75 * 4 = 3, the entry whose flag is set next.
    EXPECT_EQ(p.getText(0.75f, 0), "Mid Only");
    p.mDisallowedInts[3] = true;
    EXPECT_EQ(p.getText(0.75f, 0), "(Mid Only)");
    EXPECT_FALSE(p.isValueAllowed(3.0f));
    EXPECT_FLOAT_EQ(p.getValueForText("(Mid Only)"), 0.75f);
}

TEST(ParameterTexts, TypedTextReadsBack)
{
    ParameterTestProcessor processor;
    struct Case { int index; const char* text; float normalised; };
    // Numbers beyond the range land on its ends, and text without a number gives 0. For index 5,
    // "+3" on -15 to 15 is (3 + 15) / 30 = 0.6, and 1e-400 underflows to 0 dB, the middle at 0.5.
    const Case cases[] = {
        {6, "50", 0.5f},             {6, " 50 % ", 0.5f},         {0, "On", 1.0f},          {0, "off", 0.0f},
        {16, "Right Only", 0.5f},    {15, "-Inf", 0.0f},          {15, "-inf", 0.0f},       {15, "12 dB", 1.0f},
        {15, "40", 1.0f},            {15, "-400", 0.0f},          {2, "2.50 kHz", -1},      {2, "2.5kHz", -1},
        {2, "0", 0.0f},              {2, "-5", 0.0f},             {2, "abc", 0.0f},         {2, "", 0.0f},
        {5, "+3", 0.6f},             {5, "1e30", 1.0f},           {5, "-1e30", 0.0f},       {5, "nan", 0.0f},
        {5, "inf", 1.0f},            {5, "1e-400", 0.5f},         {22, "+3.0", 0.55f},      {14, "5.5 %", 205.5f / 400.0f},
    };
    for (const Case& c : cases)
    {
        // A normalised value of -1 marks the rows whose expectation is computed from 2500 Hz
        // instead of being written out.
        const float expected = c.normalised >= 0 ? c.normalised : convertToNormalised(2, 2500.0f);
        const float got = processor.parameter(c.index).getValueForText(c.text);
        EXPECT_TRUE(std::isfinite(got)) << c.text;
        EXPECT_NEAR(got, expected, 1e-6f) << c.index << " '" << c.text << "'";
    }
}

TEST(ParameterTexts, EveryHostTextReadsBackToItsValue)
{
    ParameterTestProcessor processor;
    for (int i = 0; i < numParameters; ++i)
    {
        KelAudioParameter& p = processor.parameter(i);
        for (int k = 0; k <= 2000; ++k)
        {
            const float normalised = k / 2000.0f;
            const float plain = normalisedToPlain(i, normalised);
            const juce::String text = p.getText(normalised, 0);
            const float readBack = normalisedToPlain(i, p.getValueForText(text));
            // Plain values are compared because many of the 2001 positions snap to the same value
            // and share its text, so the position itself cannot come back. ASSERT stops at the
            // first mismatch instead of reporting thousands.
            ASSERT_EQ(readBack, plain) << i << " '" << text << "'";
        }
    }
}
