/*
 * Checks the two sample containers: a multichannel buffer with aligned channels that can own its
 * storage or borrow it, and a ring that stores its contents twice in a row. The mirrored copy lets
 * a reader take the unread samples as one contiguous span even when they wrap, and most ring tests
 * read through a helper that depends on this. A ring either refuses a write that does not fit or,
 * in sliding mode, drops old samples first. A random run compares both modes with a plain queue.
 */
#include "MRVBackend.h"
#include "MRVChannelBuffer.h"
#include "MRVCircularBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <stdexcept>
#include <vector>

TEST(ChannelBuffer, StrideIsTheSampleCountRoundedUpToWholeAlignmentUnits)
{
    struct Case
    {
        unsigned samples, alignment, floatStride, doubleStride;
    };
    // A unit is the alignment divided by the sample size. At 16 bytes that is 4 floats or 2
    // doubles, so 1001 becomes 1004 or 1002; at 64 bytes it is 16 or 8, and both give 1008. No
    // samples need no stride.
    for (const Case c : {Case{1000, 32, 1000, 1000}, Case{1001, 32, 1008, 1004}, Case{1001, 16, 1004, 1002},
                         Case{1001, 64, 1008, 1008}, Case{1, 32, 8, 4}, Case{0, 32, 0, 0}})
    {
        EXPECT_EQ(MRVChannelBuffer<float>::strideFor(c.samples, c.alignment), c.floatStride)
            << c.samples << " @" << c.alignment;
        EXPECT_EQ(MRVChannelBuffer<double>::strideFor(c.samples, c.alignment), c.doubleStride)
            << c.samples << " @" << c.alignment;
    }
}

TEST(ChannelBuffer, ChannelsStartAlignedInOneZeroedAllocation)
{
    const unsigned alignment = vMRV_alignment();
    MRVChannelBuffer<float> buffer(3, 1001);
    EXPECT_EQ(buffer.getNumSamples(), 1001u);
    EXPECT_EQ(buffer.getStride(), MRVChannelBuffer<float>::strideFor(1001, alignment));
    for (unsigned c = 0; c < 3; ++c)
    {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.getChannel(c)) % alignment, 0u) << c;
        // Channels lie one stride apart in a single block, so each start is aligned as long as the
        // block's start is.
        EXPECT_EQ(buffer.getChannel(c), buffer.mStorage.data() + c * buffer.getStride());
        for (unsigned k = 0; k < 1001; ++k)
            ASSERT_EQ(buffer.getChannel(c)[k], 0.0f);
    }
}

TEST(ChannelBuffer, ZeroSamplesWithChannelsThrowsAndLeavesNoDanglingPointer)
{
    MRVChannelBuffer<double> buffer(2, 64);
    try
    {
        // The exception arrives after the old storage has been given up, so the channel pointers
        // must be null and the size 0 by then.
        buffer.setSize(0);
        FAIL() << "expected std::out_of_range";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "MRVArray::at() : index is out of range");
    }
    EXPECT_EQ(buffer.getChannel(0), nullptr);
    EXPECT_EQ(buffer.getChannel(1), nullptr);
    EXPECT_EQ(buffer.getNumSamples(), 0u);

    // Touches the last sample of the last channel, which shows that the pointers were rebuilt
    // after the failure.
    buffer.setSize(16); // usable again
    buffer.getChannel(1)[15] = 1.0;
    EXPECT_THROW(MRVChannelBuffer<float>(1, 0), std::out_of_range);
    // Zero samples are an error only when there are channels to point at them.
    EXPECT_NO_THROW(MRVChannelBuffer<float>(0, 0));
}

TEST(ChannelBuffer, ViewsBorrowChannelsAndAssignmentFollowsTheSource)
{
    MRVChannelBuffer<float> source(4, 32);
    // Marks each channel with its own number, so the checks below can tell which channel a pointer
    // or copy came from.
    for (unsigned c = 0; c < 4; ++c)
        source.getChannel(c)[0] = float(c);

    MRVChannelBuffer<float> view;
    // The range is half open: 1 to 3 selects channels 1 and 2. The view points into the source,
    // which must outlive it.
    view.makeView(source, 1, 3);
    EXPECT_EQ(view.getNumChannels(), 2u);
    // A view reports no samples of its own, so whoever uses one has to know the length from
    // elsewhere.
    EXPECT_EQ(view.getNumSamples(), 0u);
    EXPECT_TRUE(view.isView());
    EXPECT_EQ(view.getChannel(0), source.getChannel(1));
    EXPECT_EQ(view.getChannel(1), source.getChannel(2));
    EXPECT_THROW(view.makeView(source, 3, 5), std::out_of_range);

    MRVChannelBuffer<float> fromView(1, 8);
    // The target starts with storage of its own, so the assignment has to turn an owner into a
    // borrower.
    fromView = view;
    EXPECT_TRUE(fromView.isView()) << "assigning a view makes a view";
    EXPECT_EQ(fromView.getChannel(1), source.getChannel(2));

    MRVChannelBuffer<float> copy(1, 8);
    // Assigning an owner copies the samples and must aim the pointers at the new storage; copying
    // the pointers too would tie the copy to the source.
    copy = source;
    EXPECT_FALSE(copy.isView());
    EXPECT_EQ(copy.getNumChannels(), 4u);
    for (unsigned c = 0; c < 4; ++c)
    {
        EXPECT_NE(copy.getChannel(c), source.getChannel(c)) << "a copy points into its own storage";
        EXPECT_EQ(copy.getChannel(c)[0], float(c));
    }
    MRVChannelBuffer<float> constructed(source);
    EXPECT_EQ(constructed.getChannel(3)[0], 3.0f);
    EXPECT_NE(constructed.getChannel(3), source.getChannel(3));
}

TEST(ChannelBuffer, CopyAdaptsTheChannelCount)
{
    struct Case
    {
        unsigned from, to;
        std::vector<float> firstSamples; // sample 0 of each destination channel afterwards
    };
    // Source channel c holds 10 + c; destinations start at -1.
    for (const Case& c : {Case{1, 2, {10, 10}}, Case{2, 1, {10}}, Case{2, 2, {10, 11}}, Case{3, 2, {10, 11}},
                          Case{2, 3, {10, 11, -1}}})
    {
        MRVChannelBuffer<float> source(c.from, 16), destination(c.to, 16);
        for (unsigned ch = 0; ch < c.from; ++ch)
            std::fill_n(source.getChannel(ch), 16, 10.0f + ch);
        for (unsigned ch = 0; ch < c.to; ++ch)
            std::fill_n(destination.getChannel(ch), 16, -1.0f);
        // A mono source is repeated into both channels, and two channels into one keep the first
        // without mixing. With 2 to 3 the extra destination channel stays at -1. Asking for 12 of
        // 16 samples shows that the rest is left alone.
        destination.copyFrom(source, 12);
        for (unsigned ch = 0; ch < c.to; ++ch)
        {
            EXPECT_EQ(destination.getChannel(ch)[0], c.firstSamples[ch]) << c.from << "->" << c.to << " ch " << ch;
            EXPECT_EQ(destination.getChannel(ch)[11], c.firstSamples[ch]);
            EXPECT_EQ(destination.getChannel(ch)[12], -1.0f) << "only the asked samples are copied";
        }
    }
}

namespace
{
// Inside a test macro the commas of a bare brace list would split the arguments; the parentheses
// of this call prevent that.
std::vector<float> samples(std::initializer_list<float> values) { return values; }

template <class T>
std::vector<T> span(const MRVCircularBuffer<T>& ring, unsigned channel, unsigned start, unsigned length)
{
    // Reads straight on past the capacity without wrapping, which works because the second half of
    // the storage mirrors the first. start + length must stay within twice the capacity.
    const T* data = ring.channelData(channel);
    return std::vector<T>(data + start, data + start + length);
}
} // namespace

TEST(CircularBuffer, QueueRefusesWhatDoesNotFitWhole)
{
    MRVCircularBuffer<float> ring(1, 8, false);
    const auto five = samples({1, 2, 3, 4, 5});
    const auto three = samples({6, 7, 8});
    const float* p5 = five.data();
    const float* p3 = three.data();
    // write takes an array of channel pointers, so for a mono ring the address of a single pointer
    // is enough.
    EXPECT_TRUE(ring.write(&p5, 0, 5));
    EXPECT_TRUE(ring.write(&p3, 0, 3));
    const float one = 9;
    const float* p1 = &one;
    // The ring is full at 5 + 3 = 8. A refused write must leave the fill, the read position and
    // the last write position, here 5, as they were.
    EXPECT_FALSE(ring.write(&p1, 0, 1));
    EXPECT_FALSE(ring.writeValue(1, 9.0f));
    EXPECT_EQ(ring.mReadPosition, 0u);
    EXPECT_EQ(ring.mFill, 8u);
    EXPECT_EQ(span(ring, 0, ring.mReadPosition, 8), samples({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ring.mLastWritePosition, 5u);

    ring.consume(3);
    EXPECT_EQ(ring.mReadPosition, 3u);
    EXPECT_EQ(ring.mFill, 5u);
    // The new sample goes to index 0 and its mirror to index 8, so the six unread samples can be
    // read in one piece from index 3 to 8.
    EXPECT_TRUE(ring.write(&p1, 0, 1));
    EXPECT_EQ(span(ring, 0, ring.mReadPosition, 6), samples({4, 5, 6, 7, 8, 9}));
}

TEST(CircularBuffer, SlidingRingKeepsTheMostRecentSamples)
{
    MRVCircularBuffer<double> ring(2, 8, true);
    // A sliding ring starts full of silence, so a reader can take a whole window before anything
    // has been written.
    EXPECT_EQ(ring.mFill, 8u);
    const std::vector<double> left{1, 2, 3}, right{-1, -2, -3};
    const double* channels[] = {left.data(), right.data()};
    EXPECT_TRUE(ring.write(channels, 0, 3));
    EXPECT_EQ(ring.mFill, 8u);
    // Writing 3 samples drops the 3 oldest, moving the read position from 0 to 3 while the fill
    // stays at 8. The window from index 3 then holds five zeros followed by the new samples'
    // mirror at 8 to 10.
    EXPECT_EQ(ring.mReadPosition, 3u);
    EXPECT_EQ(ring.mLastWritePosition, 0u);
    EXPECT_EQ(span(ring, 0, ring.mReadPosition, 8), (std::vector<double>{0, 0, 0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(span(ring, 1, ring.mReadPosition, 8), (std::vector<double>{0, 0, 0, 0, 0, -1, -2, -3}));
    EXPECT_EQ(span(ring, 0, ring.mLastWritePosition, 3), left);

    ring.reset();
    EXPECT_EQ(ring.mFill, 8u);
    EXPECT_EQ(span(ring, 0, 0, 16), std::vector<double>(16, 0.0));
}

TEST(CircularBuffer, WrappingWriteIsMirrored)
{
    MRVCircularBuffer<float> ring(1, 8, false);
    // Writing and consuming 6 samples leaves the ring empty with both positions at 6, so the next
    // 4 samples have to wrap.
    EXPECT_TRUE(ring.writeValue(6, 0.0f));
    ring.consume(6);
    const auto block = samples({10, 11, 12, 13});
    const float* p = block.data();
    ASSERT_TRUE(ring.write(&p, 0, 4));
    EXPECT_EQ(ring.mLastWritePosition, 6u);
    // 6 + 4 = 10 wraps to 2: two samples land at 6 and 7, two at 0 and 1, and each appears again 8
    // places higher.
    EXPECT_EQ(ring.mWritePosition, 2u);
    const float* data = ring.channelData(0);
    EXPECT_EQ(data[6], 10.0f);
    EXPECT_EQ(data[7], 11.0f);
    EXPECT_EQ(data[0], 12.0f);
    EXPECT_EQ(data[1], 13.0f);
    EXPECT_EQ(data[14], 10.0f);
    EXPECT_EQ(data[15], 11.0f);
    EXPECT_EQ(data[8], 12.0f);
    EXPECT_EQ(data[9], 13.0f);
    EXPECT_EQ(span(ring, 0, ring.mLastWritePosition, 4), block) << "the newest block is one contiguous span";
}

// Random writes, value writes and consumption against a plain queue model: the
// unread span is always contiguous and mirrored.
TEST(CircularBuffer, MatchesAQueueModel)
{
    for (const bool sliding : {false, true})
    {
        const unsigned capacity = 37;
        MRVCircularBuffer<float> ring(1, capacity, sliding);
        std::deque<float> model(sliding ? capacity : 0, 0.0f);
        // Fixed seeds make a failing step repeatable.
        std::mt19937 random(sliding ? 7 : 3);
        float next = 1;
        for (int step = 0; step < 3000; ++step)
        {
            // Ranges from 0 to 39 against a capacity of 37, so empty writes and writes larger than
            // the whole ring both occur.
            const unsigned n = random() % (capacity + 3);
            if (random() % 3 == 0)
            {
                const unsigned k = random() % (capacity + 1);
                // May ask for more than is stored; the ring is expected to stop at empty, as the
                // model does.
                ring.consume(k);
                for (unsigned i = 0; i < k && !model.empty(); ++i)
                    model.pop_front();
                continue;
            }
            std::vector<float> block(n);
            for (float& v : block)
                v = next++;
            const float* p = block.data();
            if (sliding) // a sliding write first drops as many old samples as it brings
                for (unsigned i = 0; i < n && !model.empty(); ++i)
                    model.pop_front();
            // Sliding drops n samples even when there is room, so 20 stored samples stay 20 after
            // a write of 5. A write of 38 empties the ring and is then refused.
            const bool fits = model.size() + n <= capacity;
            ASSERT_EQ(ring.write(&p, 0, n), fits) << step;
            if (fits)
                model.insert(model.end(), block.begin(), block.end());
            ASSERT_EQ(ring.mFill, model.size()) << step;
            ASSERT_EQ(span(ring, 0, ring.mReadPosition, ring.mFill), std::vector<float>(model.begin(), model.end()))
                << step;
            const float* data = ring.channelData(0);
            for (unsigned i = 0; i < capacity; ++i)
                ASSERT_EQ(data[i], data[i + capacity]);
        }
    }
}

TEST(CircularBuffer, ZeroCapacityAcceptsOnlyEmptyWrites)
{
    MRVCircularBuffer<float> ring(2, 0, true);
    // Nothing fits, but an empty write still succeeds, and consuming from the empty ring leaves
    // the fill at 0.
    EXPECT_TRUE(ring.writeValue(0, 1.0f));
    EXPECT_FALSE(ring.writeValue(1, 1.0f));
    ring.consume(5);
    EXPECT_EQ(ring.mFill, 0u);
}
