/*
 * Checks the numbered table of channel layouts, the rule for the bus pairs the plug-in accepts,
 * and the configuration record made from two buses. The layout index links the table to the
 * record, where -1 stands for a set that has no number.
 */
#include "ChannelLayouts.h"
#include "HostConfiguration.h"

#include <gtest/gtest.h>

namespace
{
using AC = juce::AudioChannelSet;

TEST(ChannelLayouts, IndicesAndSetsRoundTrip)
{
    for (int i = 0; i < numChannelLayouts; ++i)
        EXPECT_EQ(layoutIndexForChannelSet(channelSetForLayoutIndex(i)), i) << "layout " << i;
    EXPECT_EQ(channelSetForLayoutIndex(1), AC::stereo());
    EXPECT_EQ(channelSetForLayoutIndex(0), AC::mono());
    EXPECT_EQ(channelSetForLayoutIndex(6), AC::create5point1());
    // Indices beyond either end give the disabled set. In the other direction two discrete
    // channels give -1 although stereo has two as well: types are compared, not counts.
    EXPECT_TRUE(channelSetForLayoutIndex(25).isDisabled());
    EXPECT_TRUE(channelSetForLayoutIndex(-1).isDisabled());
    EXPECT_EQ(layoutIndexForChannelSet(AC::disabled()), -1);
    EXPECT_EQ(layoutIndexForChannelSet(AC::discreteChannels(2)), -1);
    // A channel set holds types without the order they were added in, so right before left is
    // still stereo.
    AC leftRight;
    leftRight.addChannel(AC::right);
    leftRight.addChannel(AC::left);
    EXPECT_EQ(layoutIndexForChannelSet(leftRight), 1);
}

TEST(ChannelLayouts, ChannelCountsAndOrder)
{
    // One count for each layout index. A layout added to the table needs an entry here, or the
    // loop reads past the array.
    const int counts[] = {1, 2, 3, 4, 4, 5, 6, 8, 10, 6, 7, 7, 7, 9, 11, 13, 8, 8, 10, 12, 14, 13, 15, 14, 16};
    for (int i = 0; i < numChannelLayouts; ++i)
        EXPECT_EQ(channelSetForLayoutIndex(i).size(), counts[i]) << "layout " << i;
    EXPECT_EQ(channelSetForLayoutIndex(6).getTypeOfChannel(3), AC::LFE); // after Centre, not last
    EXPECT_EQ(defaultLayoutIndices(), (std::pair<int, int>{1, 1}));
}

TEST(ChannelLayouts, BusRuleAcceptsOnlyMonoOrStereoIntoWiderOrEqual)
{
    struct Case
    {
        AC in, out;
        bool accepted;
    };
    // The output is limited too: mono into 5.1 is refused although it is wider.
    const Case cases[] = {
        {AC::mono(), AC::mono(), true},           {AC::mono(), AC::stereo(), true},
        {AC::stereo(), AC::stereo(), true},       {AC::stereo(), AC::mono(), false},
        {AC::mono(), AC::create5point1(), false}, {AC::create5point1(), AC::create5point1(), false},
        {AC::createLCR(), AC::createLCR(), false}, {AC::disabled(), AC::stereo(), false},
        {AC::discreteChannels(2), AC::stereo(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSupportedLayoutPair(c.in, c.out), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST(HostConfiguration, DescribesBusesAndChannelTypes)
{
    const auto stereo = makeHostConfig(AC::stereo(), AC::stereo(), 48000, 512, 3);
    EXPECT_EQ(stereo.channelTypes, (std::vector<int>{1, 2}));
    EXPECT_EQ(stereo.inputLayout, 1);
    EXPECT_EQ(stereo.pluginFormat, 3);
    // A disabled input is described rather than refused, with no channels and index -1. Format 42
    // becomes 0, while 3 above is kept.
    const auto none = makeHostConfig(AC::disabled(), AC::stereo(), 48000, 512, 42);
    EXPECT_EQ(none.numInputChannels, 0);
    EXPECT_TRUE(none.channelTypes.empty());
    EXPECT_EQ(none.inputLayout, -1);
    EXPECT_EQ(none.pluginFormat, 0);
    // A code names the channel's type, not its place: the seventh and eighth channels give 24 and
    // 25. A discrete channel gives 0.
    const auto top = makeHostConfig(channelSetForLayoutIndex(7), AC::stereo(), 48000, 512, 0);
    EXPECT_EQ(top.channelTypes, (std::vector<int>{1, 2, 3, 4, 5, 6, 24, 25}));
    EXPECT_EQ(channelTypeCode(AC::ambisonicACN0), 26);
    EXPECT_EQ(channelTypeCode(AC::discreteChannel0), 0);
}
} // namespace
