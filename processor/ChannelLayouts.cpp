/*
 * Converts between layout indices and channel sets through one table, built on first use, and
 * applies the bus rule in terms of those indices. An entry's position in the table is its index,
 * so the order of makeLayouts() defines the numbering for both directions. The accepted bus pairs
 * are written out twice, in defaultLayoutIndices() and in isSupportedLayoutPair(), and the two
 * lists have to change together.
 */
#include "ChannelLayouts.h"

#include "ProductConstants.h"

#include <array>
#include <initializer_list>

namespace
{
using CT = juce::AudioChannelSet::ChannelType;

juce::AudioChannelSet setOf(std::initializer_list<CT> types)
{
    juce::AudioChannelSet set;
    for (const auto type : types)
        set.addChannel(type);
    return set;
}

// The set comes in by value, so the base layout passed in stays as it was and can be extended
// again for another entry.
juce::AudioChannelSet with(juce::AudioChannelSet set, std::initializer_list<CT> types)
{
    for (const auto type : types)
        set.addChannel(type);
    return set;
}

// Inserting or moving an entry renumbers those after it, and both the bus rule and the layout keys
// of the parameter table count on these numbers.
std::array<juce::AudioChannelSet, numChannelLayouts> makeLayouts()
{
    using AC = juce::AudioChannelSet;
    const auto s50 = setOf({AC::left, AC::right, AC::centre, AC::leftSurround, AC::rightSurround});
    const auto s51 = with(s50, {AC::LFE});
    // 7.0 is not built from s50: its surrounds are the side and rear pairs, while 5.0 uses the
    // plain surround pair.
    const auto s70 = setOf({AC::left, AC::right, AC::centre, AC::leftSurroundSide, AC::rightSurroundSide,
                            AC::leftSurroundRear, AC::rightSurroundRear});
    const auto s70sdds = with(s50, {AC::leftCentre, AC::rightCentre});
    const auto s704 = with(s70, {AC::topFrontLeft, AC::topFrontRight, AC::topRearLeft, AC::topRearRight});
    const auto s71 = with(s70, {AC::LFE});
    const auto s714 = with(s71, {AC::topFrontLeft, AC::topFrontRight, AC::topRearLeft, AC::topRearRight});
    const auto s904 = with(s704, {AC::wideLeft, AC::wideRight});
    const auto s906 = with(s904, {AC::topSideLeft, AC::topSideRight});
    return {
        setOf({AC::centre}),                                                                  // 0 mono
        setOf({AC::left, AC::right}),                                                         // 1 stereo
        setOf({AC::left, AC::right, AC::centre}),                                             // 2 LCR
        setOf({AC::left, AC::right, AC::centre, AC::centreSurround}),                         // 3 LCRS
        setOf({AC::left, AC::right, AC::leftSurround, AC::rightSurround}),                    // 4 quadraphonic
        s50,                                                                                  // 5 5.0
        s51,                                                                                  // 6 5.1
        with(s51, {AC::topSideLeft, AC::topSideRight}),                                       // 7 5.1.2
        with(s51, {AC::topFrontLeft, AC::topFrontRight, AC::topRearLeft, AC::topRearRight}), // 8 5.1.4
        with(s50, {AC::centreSurround}),                                                      // 9 6.0
        with(s51, {AC::centreSurround}),                                                      // 10 6.1
        s70,                                                                                  // 11 7.0
        s70sdds,                                                                              // 12 7.0 SDDS
        with(s70, {AC::topSideLeft, AC::topSideRight}),                                       // 13 7.0.2
        s704,                                                                                 // 14 7.0.4
        with(s704, {AC::topSideLeft, AC::topSideRight}),                                      // 15 7.0.6
        s71,                                                                                  // 16 7.1
        with(s70sdds, {AC::LFE}),                                                             // 17 7.1 SDDS
        with(s71, {AC::topSideLeft, AC::topSideRight}),                                       // 18 7.1.2
        s714,                                                                                 // 19 7.1.4
        with(s714, {AC::topSideLeft, AC::topSideRight}),                                      // 20 7.1.6
        s904,                                                                                 // 21 9.0.4
        s906,                                                                                 // 22 9.0.6
        with(s904, {AC::LFE}),                                                                // 23 9.1.4
        with(s906, {AC::LFE}),                                                                // 24 9.1.6
    };
}

// The local static is built once, by the first caller, and stays for the life of the program, so
// the reference remains valid.
const std::array<juce::AudioChannelSet, numChannelLayouts>& layouts()
{
    static const auto table = makeLayouts();
    return table;
}
} // namespace

juce::AudioChannelSet channelSetForLayoutIndex(int layoutIndex)
{
    // Checked before the cast below, which would turn -1 into a huge index.
    if (layoutIndex < 0 || layoutIndex >= numChannelLayouts)
        return juce::AudioChannelSet::disabled();
    return layouts()[size_t(layoutIndex)];
}

int layoutIndexForChannelSet(const juce::AudioChannelSet& set)
{
    if (set.isDisabled())
        return -1;
    // Whole sets are compared, not channel counts: five discrete channels do not match 5.0.
    for (int i = 0; i < numChannelLayouts; ++i)
        if (layouts()[size_t(i)] == set)
            return i;
    return -1;
}

std::pair<int, int> defaultLayoutIndices()
{
    constexpr std::array<std::pair<int, int>, 3> candidates{{{0, 0}, {0, 1}, {1, 1}}};
    std::pair<int, int> best{-1, -1};
    // The search starts from the score of no layout at all, and a candidate has to beat the best
    // so far, so the earlier one wins a tie. With one channel for mono and two for stereo the
    // scores are 2, 3 and 4, and stereo to stereo wins.
    int bestScore = channelCountForLayout(-1) + channelCountForLayout(-1);
    for (const auto& candidate : candidates)
    {
        const int score = channelCountForLayout(candidate.first) + channelCountForLayout(candidate.second);
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }
    return best;
}

bool isSupportedLayoutPair(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    // An unknown or disabled set becomes -1, which is in no accepted pair, so a missing bus on
    // either side is refused.
    const std::pair<int, int> pair{layoutIndexForChannelSet(input), layoutIndexForChannelSet(output)};
    return pair == std::pair{0, 0} || pair == std::pair{0, 1} || pair == std::pair{1, 1};
}
