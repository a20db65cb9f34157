// The preset URL's text both ways: what the writer leaves out and how it
// writes numbers, and what the reader makes of duplicates, case, units,
// the path-like form and text that is no URL.
#include "PresetUrl.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>
#include <ParameterTable.h>
#include <ProductConstants.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace
{
using namespace ParameterIndex;

PlainParameterValues tableDefaults()
{
    PlainParameterValues plain{};
    for (int index = 0; index < numParameters; ++index)
        plain[size_t(index)] = parameterSpec(index).defaultValue;
    return plain;
}

juce::String address() { return juce::String(productPageUrl) + "/" + productVersion; }

float defaultNormalised(int index) { return plainToNormalised(index, parameterSpec(index).defaultValue); }

// The normalised values a paste should give: the defaults with these plain values set.
NormalisedParameterValues expectedValues(const std::map<int, float>& plainByIndex)
{
    NormalisedParameterValues values{};
    for (int index = 0; index < numParameters; ++index)
        values[size_t(index)] = defaultNormalised(index);
    for (const auto& [index, plain] : plainByIndex)
        values[size_t(index)] = plainToNormalised(index, plain);
    return values;
}

void expectValues(const NormalisedParameterValues& actual, const NormalisedParameterValues& expected,
                  const std::string& context)
{
    for (int index = 0; index < numParameters; ++index)
        EXPECT_NEAR(actual[size_t(index)], expected[size_t(index)], 1e-6f) << context << ", parameter " << index;
}
} // namespace

TEST(PresetUrlWriter, WritesOnlyParametersOneToTwentyThreeThatDifferFromTheTableDefault)
{
    struct Case
    {
        const char* what;
        std::map<int, float> changes;
        const char* query;
    };
    const Case cases[] = {
        {"all defaults", {}, ""},
        {"power off is never written", {{masterOnOff, 0.0f}}, ""},
        {"one hertz above the default", {{lowCutFreq, parameterSpec(lowCutFreq).defaultValue + 1.0f}}, "?lcf=21"},
        {"two values", {{lowCutFreq, 120.0f}, {bassGain, 3.5f}}, "?lcf=120&bg=3.5"},
        {"index order, not the order of change",
         {{postprocessOutputGain, -6.0f}, {lowCutOn, 1.0f}, {masterAir, 25.0f}},
         "?lc=1&ma=25&ppog=-6"},
        {"NaN differs from every default", {{bassGain, std::numeric_limits<float>::quiet_NaN()}}, "?bg=nan"},
    };
    for (const Case& c : cases)
    {
        PlainParameterValues plain = tableDefaults();
        for (const auto& [index, value] : c.changes)
            plain[size_t(index)] = value;
        EXPECT_EQ(buildPresetUrl(plain), address() + c.query) << c.what;
    }
}

TEST(PresetUrlWriter, NumbersAreWrittenLikePrintfG)
{
    const std::pair<double, const char*> cases[] = {
        {120, "120"},           {3.5, "3.5"},         {-96, "-96"},           {0.25, "0.25"},
        {20000, "20000"},       {double(1234.567f), "1234.57"},   {double(0.1f), "0.1"},
        {1e6, "1e+06"},         {123456, "123456"},   {1234567, "1.23457e+06"}, {0.0001, "0.0001"},
        {0.00001, "1e-05"},     {0, "0"},             {-0.5, "-0.5"},         {1e100, "1e+100"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(presetUrlValueText(value), juce::String(text)) << value;
}

TEST(PresetUrlReader, SetsWhatTheTextNamesAndTheTableDefaultElsewhere)
{
    struct Case
    {
        const char* text;
        std::map<int, float> plainByIndex;
    };
    const juce::String url = address();
    const Case cases[] = {
        {"?bg=3.5", {{bassGain, 3.5f}}},
        {"?bg=3.5&bg=-2", {{bassGain, -2.0f}}},                 // the last pair wins
        {"?lcf:120/bg:3.5", {{lowCutFreq, 120.0f}, {bassGain, 3.5f}}},
        {"?lcf=100/lcf:200", {{lowCutFreq, 200.0f}}},           // path-like pairs come after "=" pairs
        {"?BG=3", {}},                                          // keys match case-sensitively
        {"?bg=3.5dB", {{bassGain, 3.5f}}},                      // a unit after the number
        {"?bg= 2.5", {{bassGain, 2.5f}}},
        {"?bg=1e0", {{bassGain, 1.0f}}},
        {"?hcs=steep", {{highCutSlope, 6.0f}}},                 // no number reads as 0, clamped to the range
        {"?bg=1000", {{bassGain, 15.0f}}},                      // clamped to the range end
        {"?bg=-1000", {{bassGain, -15.0f}}},
        {"?power=0", {{masterOnOff, 0.0f}}},                    // readable though never written
        {"?lcf=0", {}},                                         // -inf normalised: the pair is skipped
        {"?lcf=-20", {}},                                       // NaN normalised: skipped
        {"?lcf=120&lcf=0", {{lowCutFreq, 120.0f}}},             // a skipped pair leaves the earlier one
        {"?hcs=nan", {}},                                       // not a number: skipped, not clamped
        {"?hcs=inf", {}},
        {"?hcs=-inf", {}},
        {"?hcs=1e+0644444444", {}},                             // beyond double's range: skipped
        {"?hcs=+12", {{highCutSlope, 12.0f}}},
        {"?hcs=\xc3\xa9" "12", {{highCutSlope, 6.0f}}},         // no number before a non-ASCII letter
        {"?hcs=12\xff&bg=\x80\x80", {{highCutSlope, 12.0f}}},   // malformed UTF-8 around the pairs
        {"?tg=2&&&=&bg&=4&unknown=3", {{trebleGain, 2.0f}}},   // empty and keyless pieces
        {"?bg=1?tg=2", {{bassGain, 1.0f}}},                     // only the second "?" piece is the query
        {"?\"bg=1&tg=2\"", {}},                                 // quotes keep the pairs together
    };
    for (const Case& c : cases)
        expectValues(readPresetUrl(url + c.text), expectedValues(c.plainByIndex), c.text);
}

TEST(PresetUrlReader, TextThatIsNoUrlGivesEveryTableDefault)
{
    const char* const texts[] = {"", "?", "??", "&&&", "=", ":", "/", "lcf=120", "no url at all", "\"?bg=3\"",
                                 "\xff\xfe?bg=\x80"};
    const NormalisedParameterValues defaults = expectedValues({});
    for (const char* text : texts)
        expectValues(readPresetUrl(juce::String::fromUTF8(text)), defaults, text);
}

TEST(PresetUrlReader, ReadsBackWhatTheWriterWritesAtEveryRangeEnd)
{
    // Parameter 0 is never written, so it always reads back as its default.
    for (const bool atMaximum : {false, true})
    {
        PlainParameterValues plain{};
        std::map<int, float> expected;
        for (int index = 1; index < numParameters; ++index)
        {
            const ParameterSpec& spec = parameterSpec(index);
            plain[size_t(index)] = atMaximum ? spec.maxValue : spec.minValue;
            expected[index] = plain[size_t(index)];
        }
        plain[masterOnOff] = 0.0f;
        const juce::String url = buildPresetUrl(plain);
        const NormalisedParameterValues read = readPresetUrl(url);
        const NormalisedParameterValues wanted = expectedValues(expected);
        for (int index = 0; index < numParameters; ++index)
            EXPECT_NEAR(read[size_t(index)], wanted[size_t(index)], 2e-6f) << url << ", parameter " << index;
    }
}
