/*
 * Holds the parameter tables to a separately written list and to the rules that tie their fields
 * together. One group of tests compares rows with literal values; the other recomputes derived
 * fields, such as step counts, compact names, disable targets and label positions, from the fields
 * they depend on. The smaller DSP table is then compared with the full one, so a change to either
 * has to be made in both. Access by index, copies of a row and the checked value holder are
 * covered at the end.
 */
#include "ParameterConversions.h"
#include "ParameterIndex.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{
// One row of the reference. The array position is the parameter index, and order is the row's
// place in the display order, so the two numbers are independent.
struct ExpectedRow
{
    const char* shortId;
    const char* name;
    const char* unit; // nullptr: no unit
    float min, max, def;
    int order;
};

// The published parameter list, kept here as an independent reference (step
// counts and discreteness follow from other fields and are checked as such).
const ExpectedRow expected[numParameters] = {
    {"power", "Master On/Off", nullptr, 0, 1, 1, 17},
    {"lc", "Low Cut On/Off", nullptr, 0, 1, 0, 8},
    {"lcf", "Low Cut Freq", "Hz", 10, 20000, 20, 9},
    {"lcs", "Low Cut Slope", "dB/Oct", 6, 48, 24, 10},
    {"bf", "Bass Freq", "Hz", 20, 2000, 200, 1},
    {"bg", "Bass Gain", "dB", -15, 15, 0, 3},
    {"bs", "Bass Slope", "%", 0, 100, 50, 2},
    {"tf", "Treble Freq", "Hz", 200, 20000, 5000, 6},
    {"tg", "Treble Gain", "dB", -15, 15, 0, 5},
    {"ts", "Treble Slope", "%", 0, 100, 50, 7},
    {"hc", "High Cut On/Off", nullptr, 0, 1, 0, 14},
    {"hcf", "High Cut Freq", "Hz", 10, 24000, 20000, 15},
    {"hcs", "High Cut Slope", "dB/Oct", 6, 48, 24, 16},
    {"ma", "Master Air", "%", -100, 100, 0, 11},
    {"mm", "Master Mix", "%", -200, 200, 100, 12},
    {"mg", "Master Gain", "dB", -96, 12, 0, 13},
    {"pm", "Processing Mode", nullptr, 0, 4, 0, 19},
    {"pml", "Processing Mode Listen", nullptr, 0, 1, 0, 18},
    {"eqp", "Linear Phase", "%", 0, 100, 0, 20},
    {"hq", "HQ Mode", nullptr, 0, 1, 0, 21},
    {"bt", "Bass On/Off", nullptr, 0, 1, 1, 0},
    {"tt", "Treble On/Off", nullptr, 0, 1, 1, 4},
    {"ppig", "Preprocess Input Gain", nullptr, -30, 30, 0, 22},
    {"ppog", "Postprocess Output Gain", nullptr, -30, 30, 0, 23},
};

// Turns C strings into std::string so that comparisons look at the text and not at the pointer.
// Null gets its own marker because building a std::string from a null pointer is undefined, and
// two absent units must compare equal.
std::string str(const char* s) { return s == nullptr ? std::string("<null>") : std::string(s); }
} // namespace

TEST(ParameterTable, RowsMatchThePublishedList)
{
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(i);
        const ParameterSpec& p = parameterTable[size_t(i)];
        const ExpectedRow& e = expected[i];
        // A row stores its own position. Code that takes p.index and looks the row up again relies
        // on the two being the same.
        EXPECT_EQ(p.index, i);
        // An ASSERT, because the next line reads ids[0]; with an empty list the test has to end
        // here.
        ASSERT_EQ(p.ids.size(), 1u);
        EXPECT_EQ(str(p.ids[0]), e.shortId);
        EXPECT_EQ(str(p.name), e.name);
        EXPECT_EQ(str(p.unit), str(e.unit));
        EXPECT_EQ(p.minValue, e.min);
        EXPECT_EQ(p.maxValue, e.max);
        EXPECT_EQ(p.defaultValue, e.def);
        EXPECT_EQ(p.displayOrder, e.order);
        // The last two rows, 22 and 23, carry a higher hint than all the others.
        EXPECT_EQ(p.versionHint, i >= 22 ? 199680 : 65536);
        EXPECT_GE(p.defaultValue, p.minValue);
        EXPECT_LE(p.defaultValue, p.maxValue);
    }
}

TEST(ParameterTable, StepCountIsRangeOverResolutionPlusOne)
{
    for (const ParameterSpec& p : parameterTable)
    {
        // Both ends count, hence the plus one: row 3 spans 6..48 in tenths, so 42 * 10 / 1 + 1 =
        // 421. The arithmetic is in double, so a range that is no whole number of steps shows up
        // as a mismatch and is not cut off.
        const double steps = double(p.maxValue - p.minValue) * p.resolution.denominator / p.resolution.numerator + 1.0;
        EXPECT_EQ(double(p.stepCount), steps) << p.name;
    }
}

TEST(ParameterTable, CompactNamesDropBlanksAndSlashes)
{
    for (const ParameterSpec& p : parameterTable)
    {
        std::string compact = p.name;
        // remove_if moves the kept characters forward and returns the new end, and erase cuts off
        // what is left: "Low Cut On/Off" becomes "LowCutOnOff".
        compact.erase(std::remove_if(compact.begin(), compact.end(), [](char c) { return c == ' ' || c == '/'; }),
                      compact.end());
        EXPECT_EQ(str(p.compactName), compact);
    }
}

TEST(ParameterTable, DisplayOrderListIsTheInverseOfEachRowsPlace)
{
    // As many distinct places as parameters, with 0 the lowest and numParameters - 1 the highest,
    // leave no gap and no duplicate.
    std::set<int> seen;
    for (const ParameterSpec& p : parameterTable)
        seen.insert(p.displayOrder);
    EXPECT_EQ(seen.size(), size_t(numParameters));
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), numParameters - 1);

    // Compares addresses: the focus order has to be the very same list, not a second one with
    // equal content.
    EXPECT_EQ(&controlFocusOrder, &parameterDisplayOrder);
    // Reads the list backwards through the rows: place 0 holds index 20, Bass On/Off, whose
    // displayOrder is 0.
    for (int r = 0; r < numParameters; ++r)
        EXPECT_EQ(parameterTable[size_t(parameterDisplayOrder[size_t(r)])].displayOrder, r);
}

TEST(ParameterTable, SnapListsLieInRangeAndAscend)
{
    // Expected list lengths by parameter index; rows missing from this map must have an empty
    // list.
    const std::map<int, size_t> sizes{{2, 33}, {4, 21}, {7, 21}, {11, 34}};
    for (const ParameterSpec& p : parameterTable)
    {
        SCOPED_TRACE(p.name);
        const auto it = sizes.find(p.index);
        EXPECT_EQ(p.snapList.size(), it == sizes.end() ? 0u : it->second);
        // Only the frequencies snap, from one end of their range to the other.
        EXPECT_EQ(!p.snapList.empty(), p.scaleKind == 1);
        if (!p.snapList.empty())
        {
            // front and back need a non-empty list, so the check sits inside the condition.
            EXPECT_EQ(p.snapList.front(), p.minValue);
            EXPECT_EQ(p.snapList.back(), p.maxValue);
        }
        for (size_t k = 0; k < p.snapList.size(); ++k)
        {
            EXPECT_GE(p.snapList[k], p.minValue);
            EXPECT_LE(p.snapList[k], p.maxValue);
            if (k > 0)
            {
                // Strictly less, so a repeated entry fails as well as one out of order.
                EXPECT_LT(p.snapList[k - 1], p.snapList[k]);
            }
        }
    }
}

TEST(ParameterTable, DisableTargetsAreTheUnionOfTheRuleLists)
{
    for (const ParameterSpec& p : parameterTable)
    {
        // disableWhen maps a parameter value to the rows disabled at that value. A row named under
        // several values is collected once.
        std::set<int> fromRules;
        for (const auto& [value, list] : p.disableWhen)
            fromRules.insert(list.begin(), list.end());
        const std::set<int> targets(p.disableTargets.begin(), p.disableTargets.end());
        EXPECT_EQ(targets, fromRules) << p.name;
        // The sets above hide repeats, so the sizes are compared too: a duplicate in
        // disableTargets would make the set smaller than the list.
        EXPECT_EQ(targets.size(), p.disableTargets.size()) << p.name;
    }
    // A vector comparison, so the stored order matters here, unlike in the set comparison above.
    // The list names all 23 rows other than row 0 itself.
    EXPECT_EQ(parameterTable[0].disableTargets,
              (std::vector<int32_t>{4, 5, 20, 6, 19, 11, 10, 12, 18, 2, 1, 3, 13, 15, 14, 23, 22, 16, 17, 7, 8, 21, 9}));
    // Switching the bass section off disables its gain, frequency and slope.
    EXPECT_EQ(parameterTable[20].disableWhen.at(0.0f), (std::vector<int32_t>{5, 4, 6}));
    EXPECT_EQ(parameterTable[19].disableTargets, (std::vector<int32_t>{18}));
}

TEST(ParameterTable, ValueTextsCoverEveryValue)
{
    std::set<int> withTexts;
    for (const ParameterSpec& p : parameterTable)
    {
        // A parameter is discrete exactly when it has a text per value.
        EXPECT_EQ(p.discreteKind, p.valueTexts.empty() ? 0 : 1) << p.name;
        if (p.valueTexts.empty())
        {
            EXPECT_TRUE(p.longValueTexts.empty());
            EXPECT_TRUE(p.valueRects.empty());
            continue;
        }
        withTexts.insert(p.index);
        // One text for each whole value from minimum to maximum: row 16 spans 0..4 and needs five.
        const size_t count = size_t(p.maxValue - p.minValue + 1);
        // The sizes are asserted before the loop below, which indexes both text lists up to count.
        ASSERT_EQ(p.valueTexts.size(), count) << p.name;
        ASSERT_EQ(p.longValueTexts.size(), count) << p.name;
        EXPECT_EQ(p.valueRects.size(), count) << p.name;
        // The long text is the name, a colon and the short text, such as "Processing Mode: Side
        // Only" for value 4.
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ(p.longValueTexts[k], std::string(p.name) + ": " + p.valueTexts[k]);
    }
    EXPECT_EQ(withTexts.size(), 8u);
    EXPECT_EQ(str(parameterTable[16].valueTexts[2]), "Right Only");
    EXPECT_EQ(parameterTable[16].longValueTexts[4], "Processing Mode: Side Only");
    EXPECT_EQ(parameterTable[1].valueRects[1], (RectSpec{118, 179.5f, 17, 17}));
}

TEST(ParameterTable, ScaleLabelsMatchThePublishedBands)
{
    // A scale mark's value with the start and end pixel of the band its label occupies along the
    // control.
    struct Band { int index; float value, start, end; };
    const Band bands[] = {
        {4, 20, 17, 33},          {4, 2000, 142, 158},       {5, -15, 99, 115},          {5, -12, 90.1f, 106.1f},
        {8, 6, 36.7f, 52.7f},     {6, 25, 48.25f, 64.25f},   {9, 75, 110.75f, 126.75f}, {7, 20000, 142, 158},
        {13, -50, 76.75f, 92.75f}, {14, -100, 76.75f, 92.75f}, {15, 0, 37.2977f, 53.2977f}, {15, -24, 70.2276f, 86.2276f},
        {15, -12, 56.5912f, 72.5912f}, {15, 6, 24.83f, 40.83f}, {18, 0, 145, 161},        {18, 25, 111.25f, 127.25f}};
    for (const Band& b : bands)
    {
        const auto& labels = parameterTable[size_t(b.index)].scaleLabels;
        // Searched by value, because labels keep their stored order and need not be sorted. Exact
        // comparison works as the marks are stored values and not computed ones.
        const auto it = std::find_if(labels.begin(), labels.end(), [&](const ScaleLabelSpec& l) { return l.value == b.value; });
        // Must stop the test when nothing is found, as the iterator is dereferenced next.
        ASSERT_NE(it, labels.end()) << b.index << " " << b.value;
        EXPECT_NEAR(it->start, b.start, 2e-3) << b.index << " " << b.value;
        EXPECT_NEAR(it->end, b.end, 2e-3) << b.index << " " << b.value;
    }
    // Every mark, published or not, is a 16-pixel band whose centre, read back
    // along the control's inner area, is the mark's value.
    for (const ParameterSpec& p : parameterTable)
        for (const ScaleLabelSpec& l : p.scaleLabels)
        {
            const float centre = 0.5f * (l.start + l.end);
            const RectSpec& inner = p.innerBounds;
            // Pixels grow downwards, so a vertical control reads its position from the bottom. On
            // row 5 the mark -15 is centred at 107, position 0; the mark -12 is centred at 98.1,
            // which is 8.9 of 89 pixels higher, position 0.1, and -15 + 0.1 * 30 = -12.
            const float normalised = p.horizontal ? (centre - inner.x) / inner.width : 1.0f - (centre - inner.y) / inner.height;
            EXPECT_FLOAT_EQ(l.end - l.start, 16.0f) << p.name << " " << l.value;
            // The tolerance grows with the value, since a tiny pixel error means far more at 2000
            // Hz than at 20: 2 Hz against 0.02.
            EXPECT_NEAR(convertToPlain(p.index, normalised), l.value, 1e-3f * std::max(1.0f, std::abs(l.value)))
                << p.name << " " << l.value;
        }
    EXPECT_EQ(parameterTable[15].scaleLabels.size(), 6u);
    // -100 stands third although it is below other marks' values, so readers of this list may not
    // assume ascending order.
    EXPECT_EQ(parameterTable[14].scaleLabels[2].value, -100.0f); // stored order kept
    EXPECT_TRUE(parameterTable[0].scaleLabels.empty());
}

TEST(ParameterTable, SpecialTextsRulesAndFlags)
{
    ASSERT_EQ(parameterTable[15].specialValueTexts.size(), 1u);
    // The lowest gain is shown as a word in place of its number.
    EXPECT_EQ(parameterTable[15].specialValueTexts[0].value, -96.0f);
    EXPECT_EQ(str(parameterTable[15].specialValueTexts[0].text), "-Inf");

    const auto& rules = parameterTable[16].channelRules;
    ASSERT_EQ(rules.size(), 2u);
    // Rules are keyed by a pair of integers. Action 0 comes with a value, whereas the rule for {1,
    // 1} has action 1 and an unset value, so reading it throws; look at the action before calling
    // get.
    EXPECT_EQ(rules.at({-1, -1}).action, 0);
    EXPECT_EQ(rules.at({-1, -1}).value.get(), 0.0f);
    EXPECT_EQ(rules.at({1, 1}).action, 1);
    EXPECT_THROW(rules.at({1, 1}).value.get(), std::runtime_error);
    // One flag for each of the five modes, none of them set.
    EXPECT_EQ(parameterTable[16].disallowedValues, std::vector<bool>(5, false));

    EXPECT_EQ(parameterTable[0].elementStateWhen.at(0.0f), (std::vector<int32_t>{4, 5}));
    // The same two targets as in the rule above but in a different order; both comparisons depend
    // on order.
    EXPECT_EQ(parameterTable[0].elementTargets, (std::vector<int32_t>{5, 4}));

    // Collects the rows that carry each flag during the loop, so one comparison afterwards catches
    // a missing row as well as an extra one.
    std::set<int> valueField, significant;
    for (const ParameterSpec& p : parameterTable)
    {
        if (p.valueFieldFlag)
            valueField.insert(p.index);
        if (p.scaleKind == 1)
            significant.insert(p.index);
        // From here to the text style check, the fields hold the same setting in every row; a
        // first row that differs has to be exempted, as row 16 is below.
        EXPECT_EQ(p.rangePartner, -1);
        EXPECT_EQ(p.snapRangeDivisor, -1.0f);
        EXPECT_EQ(p.linkInverted, 0);
        EXPECT_TRUE(p.linkMap.empty() && p.linkedParameters.empty() && p.auxIntListB.empty() && !p.linkSource);
        ASSERT_EQ(p.textStyles.size(), 1u);
        EXPECT_EQ(p.textStyles[0].overrides, (std::map<std::string, int32_t>{{"", 0}}));
        if (p.index != 16)
        {
            EXPECT_TRUE(p.channelRules.empty() && p.disallowedValues.empty());
        }
    }
    EXPECT_EQ(valueField, (std::set<int>{2, 3, 11, 12, 16, 19, 22, 23}));
    EXPECT_EQ(significant, (std::set<int>{2, 4, 7, 11}));
    EXPECT_EQ(parameterTable[15].scaleKind, 2);
    EXPECT_EQ(parameterTable[22].controlStyle2, 2);
    EXPECT_EQ(str(parameterTable[22].format), "+%0.1f");
    // Colour channels are fractions of 255, not bytes.
    EXPECT_FLOAT_EQ(parameterTable[2].accentColourLight.green, 171.0f / 255.0f);
    EXPECT_EQ(parameterTable[16].bounds, (RectSpec{552, 36, 170, 64}));
    EXPECT_EQ(parameterTable[14].extraDecimalBelowTen, 1);
}

TEST(ParameterTable, BothTablesAgreeFieldByField)
{
    for (int i = 0; i < numParameters; ++i)
    {
        SCOPED_TRACE(i);
        // The same position is read from both tables, so they must list the parameters in the same
        // order. If they differed, the code using one table would work with other limits or steps
        // than the code using the other.
        const ParameterSpec& p = parameterTable[size_t(i)];
        const DspParameterInfo& d = dspParameterTable[size_t(i)];
        EXPECT_EQ(d.index, p.index);
        EXPECT_EQ(d.minValue, p.minValue);
        EXPECT_EQ(d.maxValue, p.maxValue);
        EXPECT_EQ(d.defaultValue, p.defaultValue);
        EXPECT_EQ(d.resolution, p.resolution);
        EXPECT_EQ(d.coarseStep, p.coarseStep);
        EXPECT_EQ(d.midStep, p.midStep);
        // The DSP table holds as a bool what the full table expresses as scaleKind 1; the first
        // step flag below repeats the same fact.
        EXPECT_EQ(d.significantDigits, p.scaleKind == 1);
        EXPECT_FALSE(d.fixedResolution);
        // The full table stores this flag as an integer, so it is compared with 1 to get a bool.
        EXPECT_EQ(d.extraDecimalBelowTen, p.extraDecimalBelowTen == 1);
        EXPECT_EQ(d.snapRangeDivisor, p.snapRangeDivisor);
        EXPECT_EQ(str(d.shortId), str(p.ids.at(0)));
        EXPECT_EQ(d.stepFlags, (std::array<bool, 3>{p.scaleKind == 1, false, false}));
    }
    // Agreement alone would also hold if both tables were wrong in the same way, so a few steps
    // are pinned to literals. They match what stepRatio is expected to return for the normal,
    // coarse and fine classes of these rows.
    EXPECT_EQ(dspParameterTable[5].midStep, (Ratio{1, 2}));
    EXPECT_EQ(dspParameterTable[18].coarseStep, (Ratio{25, 1}));
    EXPECT_EQ(dspParameterTable[3].resolution, (Ratio{1, 10}));
}

TEST(ParameterTable, CopiesAreIndependent)
{
    // Copying a row copies its maps and vectors, so edits to the copy must not reach the shared
    // table that other code reads.
    ParameterSpec copy = parameterTable[0];
    copy.disableWhen[0.0f].clear();
    copy.longValueTexts[0] = "changed";
    EXPECT_EQ(parameterTable[0].disableWhen.at(0.0f).size(), 23u);
    EXPECT_EQ(parameterTable[0].longValueTexts[0], "Master On/Off: Off");
}

TEST(ParameterTable, OutsideIndicesThrow)
{
    // Equal addresses show that the accessor returns a reference to the table's own row and not a
    // copy.
    EXPECT_EQ(&parameterSpec(23), &parameterTable[23]);
    // 24 is the first index past the end. -1 has to throw as well, although array::at takes an
    // unsigned position.
    for (int bad : {-1, 24, 1000})
    {
        try
        {
            parameterSpec(bad);
            FAIL() << bad;
        }
        catch (const std::out_of_range& e)
        {
            // The text is compared too, which EXPECT_THROW cannot do; that is why this accessor is
            // called in a try block and the DSP one below is not.
            EXPECT_STREQ(e.what(), "array::at");
        }
        EXPECT_THROW(dspParameterInfo(bad), std::out_of_range);
    }
}

TEST(MRVChecked, ReadingUnsetThrows)
{
    // Starts out unset. Assigning makes the value readable, and reset returns it to the unset
    // state in which get throws, so a caller has to ask isValid first or be ready for the
    // exception.
    MRVChecked<float> value;
    EXPECT_FALSE(value.isValid());
    try
    {
        value.get();
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "MRVChecked: value not valid");
    }
    value = 2.5f;
    EXPECT_TRUE(value.isValid());
    EXPECT_EQ(value.get(), 2.5f);
    value.reset();
    EXPECT_THROW(value.get(), std::runtime_error);
}

// The named indices the DSP, the processor and the editor use point at the rows of those names.
TEST(ParameterTable, NamedIndicesPointAtTheirRows)
{
    using namespace ParameterIndex;
    // Pairs each named index with the text its row must carry, so inserting or reordering a row
    // without updating the names fails here.
    const std::pair<Index, const char*> names[] = {
        {masterOnOff, "Master On/Off"},
        {lowCutOn, "Low Cut On/Off"},
        {lowCutFreq, "Low Cut Freq"},
        {lowCutSlope, "Low Cut Slope"},
        {bassFreq, "Bass Freq"},
        {bassGain, "Bass Gain"},
        {bassSlope, "Bass Slope"},
        {trebleFreq, "Treble Freq"},
        {trebleGain, "Treble Gain"},
        {trebleSlope, "Treble Slope"},
        {highCutOn, "High Cut On/Off"},
        {highCutFreq, "High Cut Freq"},
        {highCutSlope, "High Cut Slope"},
        {masterAir, "Master Air"},
        {masterMix, "Master Mix"},
        {masterGain, "Master Gain"},
        {processingMode, "Processing Mode"},
        {processingModeListen, "Processing Mode Listen"},
        {linearPhase, "Linear Phase"},
        {hqMode, "HQ Mode"},
        {bassOn, "Bass On/Off"},
        {trebleOn, "Treble On/Off"},
        {preprocessInputGain, "Preprocess Input Gain"},
        {postprocessOutputGain, "Postprocess Output Gain"},
    };
    // Checked at compile time: a parameter added to the table without an entry here stops the
    // build.
    static_assert(std::size(names) == numParameters);
    for (const auto& [index, name] : names)
        EXPECT_EQ(str(parameterSpec(int(index)).name), name) << index;
}
