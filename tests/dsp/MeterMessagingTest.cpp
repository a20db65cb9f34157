/*
 * Checks a hub that carries meter data from a publishing thread to callbacks on a delivering
 * thread. Subscribing with a kind, an index and a sample payload sets up a ring for that key; once
 * the hub is open, publish or offerWith stores items in it, and deliverPending empties the rings
 * into the callbacks. The tests cover rejected keys, full rings and the cycle of clearing and
 * subscribing again. The last two exercise publishing under a real-time check and against a second
 * thread.
 */
#include "MRVChannelBuffer.h"
#include "MeterMessaging.h"
#include "PeakLevels.h"
#include "RealtimeSanitizer.h"
#include "SharedMeterTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using SharedMeterTypes::DataArray;
using SharedMeterTypes::DataPoint;

namespace
{
struct HubFixture : ::testing::Test
{
    // Six kinds, so valid kinds run from 0 to 5.
    MeterMessaging hub{6};
    std::vector<int> received;

    void subscribeInts(unsigned kind, unsigned index)
    {
        // The cast relies on the ring holding the payload type given as the last argument;
        // publishing another type to this key is refused, so the callback sees only
        // DataPoint<int>.
        hub.subscribe(kind, index, [this](const MeterData& d) {
            received.push_back(static_cast<const DataPoint<int>&>(d).value);
        }, DataPoint<int>());
    }
};
} // namespace

TEST_F(HubFixture, NewHubIsClosedAndDisabled)
{
    EXPECT_TRUE(hub.isClosed());
    EXPECT_FALSE(hub.isEnabled());
    EXPECT_FALSE(hub.hasOverflowed());
    hub.deliverPending(); // nothing subscribed: nothing happens
}

TEST_F(HubFixture, PublishingNeedsASubscriptionAndAnOpenHub)
{
    hub.open();
    EXPECT_FALSE(hub.publish(5, 2, DataPoint<int>(1))) << "nobody subscribed";

    MeterMessaging closedHub(6);
    closedHub.subscribe(5, 2, [](const MeterData&) {}, DataPoint<int>());
    // Enabled means that somebody has subscribed; it does not depend on the hub being open, so a
    // publisher can see true here and still be refused.
    EXPECT_TRUE(closedHub.isEnabled());
    EXPECT_FALSE(closedHub.publish(5, 2, DataPoint<int>(1))) << "subscribed but not open";
    closedHub.open();
    EXPECT_TRUE(closedHub.publish(5, 2, DataPoint<int>(1)));
}

TEST_F(HubFixture, KeysOutsideTheTableAndWrongPayloadTypesAreRejected)
{
    EXPECT_FALSE(hub.subscribe(6, 0, [](const MeterData&) {}, DataPoint<int>()));
    // Indexes run from 0 to 19. Rejected subscriptions leave no trace, which is why the hub stays
    // disabled.
    EXPECT_FALSE(hub.subscribe(0, 20, [](const MeterData&) {}, DataPoint<int>()));
    EXPECT_FALSE(hub.isEnabled());

    subscribeInts(5, 2);
    hub.open();
    EXPECT_FALSE(hub.publish(6, 0, DataPoint<int>(1)));
    EXPECT_FALSE(hub.publish(5, 20, DataPoint<int>(1)));
    EXPECT_FALSE(hub.publish(5, 2, DataPoint<bool>(true))) << "the ring holds another payload type";
    // A rejected key or payload type is not an overflow: the flag is reserved for a ring that had
    // no room.
    EXPECT_FALSE(hub.hasOverflowed());
}

TEST_F(HubFixture, ChannelsReachTheRingOfTheirKindAndIndex)
{
    // Index 4 or above is no kind of a six-kind hub: a channel that swapped
    // kind and index would be rejected.
    for (const MeterChannel<DataPoint<int>> channel : {MeterChannel<DataPoint<int>>{5, 2}, {0, 19}, {3, 4}})
    {
        MeterMessaging channelHub(6);
        int value = 0;
        ASSERT_TRUE(channelHub.subscribe(
            channel, [&](const MeterData& d) { value = static_cast<const DataPoint<int>&>(d).value; },
            DataPoint<int>()))
            << channel.kind << "," << channel.index;
        channelHub.open();
        EXPECT_TRUE(channelHub.publish(channel, DataPoint<int>(7)));
        EXPECT_TRUE(channelHub.publishWith(channel, [](DataPoint<int>& item) { item.value = 8; }));
        // Looking up the count by plain numbers catches a swap that publish and subscribe would
        // share: {5, 2} would become kind 2, index 5, a valid key, and publishing would still
        // succeed, but this count would be 0.
        EXPECT_EQ(channelHub.queuedItems(channel.kind, channel.index), 2u) << channel.kind << "," << channel.index;
        channelHub.deliverPending();
        EXPECT_EQ(value, 8);
    }
}

TEST_F(HubFixture, DeliversEveryItemInOrderToEveryCallback)
{
    std::vector<int> second;
    subscribeInts(3, 0);
    // A second subscription to the same key adds a callback to the existing ring; the first one
    // keeps receiving.
    hub.subscribe(3, 0, [&](const MeterData& d) { second.push_back(static_cast<const DataPoint<int>&>(d).value); },
                  DataPoint<int>());
    hub.open();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(hub.publish(3, 0, DataPoint<int>(i)));
    hub.deliverPending();
    const std::vector<int> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(received, expected);
    EXPECT_EQ(second, expected);

    received.clear();
    hub.deliverPending();
    EXPECT_TRUE(received.empty()) << "a delivered item is delivered once";
}

TEST_F(HubFixture, OverflowDropsTheBacklogAndDeliversOnlyTheNewest)
{
    subscribeInts(5, 2);
    hub.open();
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(hub.publish(5, 2, DataPoint<int>(i))) << i;
    EXPECT_FALSE(hub.hasOverflowed());
    EXPECT_FALSE(hub.publish(5, 2, DataPoint<int>(45))) << "the 46th item does not fit";
    EXPECT_TRUE(hub.hasOverflowed());

    hub.deliverPending();
    // The ring holds 0 to 44. Value 45 was refused and is lost, so the newest item is 44; the 44
    // older ones are discarded, and the delivery also clears the overflow flag.
    EXPECT_EQ(received, std::vector<int>{44});
    EXPECT_FALSE(hub.hasOverflowed());

    received.clear();
    // Back to normal: with the flag cleared, a backlog is delivered in full again.
    EXPECT_TRUE(hub.publish(5, 2, DataPoint<int>(100)));
    EXPECT_TRUE(hub.publish(5, 2, DataPoint<int>(101)));
    hub.deliverPending();
    EXPECT_EQ(received, (std::vector<int>{100, 101}));
}

TEST_F(HubFixture, ClearedSubscriptionsStopPublishingAndDelivery)
{
    subscribeInts(5, 2);
    hub.open();
    ASSERT_TRUE(hub.publish(5, 2, DataPoint<int>(1)));
    // Clearing also closes the hub, so a later subscription has to be followed by open before
    // publishing works.
    hub.clearSubscriptions();
    EXPECT_TRUE(hub.isClosed());
    EXPECT_FALSE(hub.isEnabled());
    EXPECT_FALSE(hub.publish(5, 2, DataPoint<int>(2)));
    hub.deliverPending();
    EXPECT_TRUE(received.empty()) << "the ring still holds an item, but nobody listens";
}

TEST_F(HubFixture, ARingWithoutAListenerIsEmptiedUnread)
{
    subscribeInts(5, 0);
    hub.open();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(hub.publish(5, 0, DataPoint<int>(i)));
    hub.clearSubscriptions();
    subscribeInts(4, 1); // another display: the hub delivers again
    hub.open();
    ASSERT_TRUE(hub.publish(4, 1, DataPoint<int>(7)));
    // Clearing subscriptions does not empty the rings; the three items stay until the next
    // delivery.
    ASSERT_EQ(hub.queuedItems(5, 0), 3u);

    hub.deliverPending();
    EXPECT_EQ(received, std::vector<int>{7}) << "nothing of the unheard ring is delivered";
    EXPECT_EQ(hub.queuedItems(5, 0), 0u);
    EXPECT_EQ(hub.queuedItems(4, 1), 0u);
}

TEST_F(HubFixture, ResubscriptionGivesAFreshRing)
{
    subscribeInts(5, 0);
    hub.open();
    ASSERT_TRUE(hub.publish(5, 0, DataPoint<int>(1)));
    hub.clearSubscriptions();
    subscribeInts(5, 0);
    hub.open();
    ASSERT_TRUE(hub.publish(5, 0, DataPoint<int>(2)));
    hub.deliverPending();
    // Item 1 was still queued when the key was subscribed again and must not reach the new
    // listener.
    EXPECT_EQ(received, std::vector<int>{2});
}

// The newest-only rule belongs to the ring that overflowed: a ring published
// faster than it is read must not cost another ring its backlog.
TEST_F(HubFixture, AnOverflowDropsTheBacklogOfThatRingOnly)
{
    subscribeInts(5, 2);
    subscribeInts(5, 0);
    hub.open();
    // One more than the 45 that fit, so the last publish is refused and marks this ring alone.
    for (int i = 0; i < 46; ++i)
        hub.publish(5, 2, DataPoint<int>(i));
    ASSERT_TRUE(hub.hasOverflowed());
    for (int i = 100; i < 103; ++i)
        ASSERT_TRUE(hub.publish(5, 0, DataPoint<int>(i)));

    hub.deliverPending();
    // Sorted because the order in which the two rings are delivered is not part of what is
    // checked.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<int>{44, 100, 101, 102}));
}

// An offer into a full ring is refused without an overflow, so the items the
// ring holds are all delivered; the producer sends what did not fit later.
TEST_F(HubFixture, AnOfferIntoAFullRingIsRefusedWithoutOverflow)
{
    subscribeInts(5, 2);
    hub.open();
    const MeterChannel<DataPoint<int>> channel{5, 2};
    const auto offer = [&](int value) {
        // The callable fills the item in the ring itself, and the return value tells the producer
        // whether it was stored.
        return hub.offerWith(channel, [value](DataPoint<int>& item) { item.value = value; });
    };
    for (int i = 0; i < 45; ++i)
        ASSERT_TRUE(offer(i)) << i;
    EXPECT_FALSE(offer(45)) << "the 46th item does not fit";
    EXPECT_FALSE(hub.hasOverflowed());

    hub.deliverPending();
    ASSERT_EQ(received.size(), 45u);
    EXPECT_EQ(received.front(), 0);
    EXPECT_EQ(received.back(), 44);
    EXPECT_TRUE(offer(45)) << "room again after the delivery";
}

TEST(MeterMessagingRealtime, PublishNeitherAllocatesNorLocks)
{
    // Without the sanitizer runtime the scope would detect nothing and the test would pass without
    // proof, so it is skipped.
    if (!mrvtest::RealtimeScope::active())
        GTEST_SKIP() << "real-time sanitizer runtime not linked in this build";
    using SharedMeterTypes::PeakLevels;
    MeterMessaging hub(6);
    DataArray<double> taps(64);
    taps.size = 64;
    MRVChannelBuffer<float> output(2, 512);
    PeakLevels peaks(2);
    // Sample payloads have the same dimensions as the items published later: two channels of peaks
    // and 64 taps. All of this setup happens before the real-time scope.
    hub.subscribe(3, 0, [](const MeterData&) {}, PeakLevels(2));
    hub.subscribe(5, 0, [](const MeterData&) {}, taps);
    hub.subscribe(5, 2, [](const MeterData&) {}, DataPoint<bool>());
    hub.open();
    bool stored = true;
    {
        mrvtest::RealtimeScope realtime;
        // 50 passes exceed the 45 slots, so the last five publishes per subscribed ring take the
        // refusal path under the scope too.
        for (int i = 0; i < 50; ++i) // runs into the full ring as well
        {
            // Tracks whether the hub stayed enabled; the publish results are left out because they
            // turn false once a ring is full.
            stored &= hub.isEnabled();
            hub.publish(5, 0, taps);
            hub.publish(5, 2, DataPoint<bool>(true));
            hub.publish(5, 1, taps); // not subscribed
            peaks.fold(output.getChannels(), 2, 512);
            // Peaks are cleared only once the ring has taken them. After a refusal they stay in
            // the accumulator and the next block is folded on top, so no peak is lost.
            if (hub.offerWith(MeterChannel<PeakLevels>{3, 0}, [&](PeakLevels& item) { item.copyFrom(peaks); }))
                peaks.clear();
        }
    }
    EXPECT_TRUE(stored);
    EXPECT_TRUE(hub.hasOverflowed());
}

// An audio-thread producer publishes as fast as it can while the render thread
// delivers, clears and re-subscribes; items arrive in order within a ring's
// lifetime and nothing races.
TEST(MeterMessagingStress, ProducerAgainstDeliveryAndResubscription)
{
    MeterMessaging hub(6);
    std::atomic<bool> stop{false};
    std::atomic<long> published{0};

    std::thread producer([&] {
        int value = 0;
        DataArray<double> taps(64);
        taps.size = 64;
        while (!stop.load())
        {
            // Counts up even while the hub is disabled, so values have gaps, but a later item has
            // a larger value than an earlier one.
            ++value;
            if (hub.isEnabled())
            {
                for (unsigned i = 0; i < 64; ++i)
                    taps.data[i] = value;
                if (hub.publish(5, 0, taps))
                    ++published;
                hub.publish(5, 2, DataPoint<int>(value));
            }
        }
    });

    long delivered = 0;
    long outOfOrder = 0;
    long torn = 0;
    // At least ten re-subscriptions and about 2.5 s, whichever takes longer
    // on a loaded machine.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds(2500);
    const auto limit = start + std::chrono::seconds(60);
    int round = 0;
    // The condition round <= 10 forces eleven rounds even when time runs short; the 60-second
    // limit ends the loop if the machine is too slow for that.
    while ((std::chrono::steady_clock::now() < end || round <= 10) && std::chrono::steady_clock::now() < limit)
    {
        // Starts at 0 in each round, below the producer's first value of 1, so order is judged
        // within one ring lifetime.
        int last = 0;
        hub.clearSubscriptions();
        hub.subscribe(5, 0, [&](const MeterData& d) {
            const auto& a = static_cast<const DataArray<double>&>(d);
            for (unsigned i = 1; i < a.size; ++i)
                torn += a.data[i] != a.data[0];
            ++delivered;
        }, DataArray<double>(64));
        hub.subscribe(5, 2, [&](const MeterData& d) {
            const int v = static_cast<const DataPoint<int>&>(d).value;
            // Equal values count as well, so an item delivered twice is caught along with a
            // reordered one.
            outOfOrder += v <= last;
            last = v;
        }, DataPoint<int>());
        hub.open();
        // Several deliveries per round with a yield between them give the producer a chance to
        // fill the ring before it is cleared again.
        for (int i = 0; i < 20; ++i)
        {
            hub.deliverPending();
            std::this_thread::yield();
        }
        ++round;
    }
    stop = true;
    // Joined before the final delivery and the checks, so nothing is published any more while the
    // counters are read.
    producer.join();
    hub.deliverPending();

    EXPECT_EQ(torn, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_GT(round, 10);
    // Guards against an empty success: with nothing published or delivered, the torn and order
    // counters would be 0 as well.
    EXPECT_GT(published.load(), 0);
    EXPECT_GT(delivered, 0);
}
