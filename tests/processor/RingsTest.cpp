/*
 * Exercises three ways of handing work or values between threads: a ring of functions run against
 * a receiver, a mailbox that keeps the latest value, and a queue whose functions run on the
 * message thread. The ring tests push lambdas that append a number to Receiver::seen and then
 * drain, so the vector shows which functions ran and in what order. Where a second thread
 * produces, the test thread consumes and joins it at the end. The queue test has to dispatch
 * messages before it can expect results.
 */
#include "FunctionRing.h"
#include "LockFreeAsyncUpdateQueue.h"
#include "LockFreeMailbox.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace
{
using mrvtest::dispatchUntil;

struct Receiver
{
    std::vector<int> seen;
};

TEST(FunctionRing, HoldsCapacityMinusOneAndRunsInOrder)
{
    FunctionRing<Receiver> ring(false);
    // Pushes 0 to 98 fit; the next one, -1, is refused and must not turn up in seen.
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(ring.push([i](Receiver* r) { r->seen.push_back(i); }));
    EXPECT_FALSE(ring.push([](Receiver* r) { r->seen.push_back(-1); }));
    Receiver receiver;
    ring.drain(&receiver);
    ASSERT_EQ(receiver.seen.size(), 99u);
    for (int i = 0; i < 99; ++i)
        EXPECT_EQ(receiver.seen[size_t(i)], i);
    // The drain freed the slots, so the ring that was full accepts a push again.
    EXPECT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(100); }));
    ring.drain(&receiver);
    EXPECT_EQ(receiver.seen.back(), 100);
}

TEST(FunctionRing, GatedRingOpensWithItsConsumerAndClosesAgain)
{
    FunctionRing<Receiver> ring(true);
    Receiver receiver;
    EXPECT_FALSE(ring.push([](Receiver* r) { r->seen.push_back(1); }));
    // This drain finds nothing to run, but calling it is what opens the gate for the next push.
    ring.drain(&receiver);
    EXPECT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(2); }));
    ring.closeConsumer();
    EXPECT_FALSE(ring.push([](Receiver* r) { r->seen.push_back(3); }));
    ring.drain(&receiver); // the next consumer runs what waited
    // Functions 1 and 3 were refused at push, not kept for later; 2 was accepted and outlived
    // closeConsumer.
    EXPECT_EQ(receiver.seen, (std::vector<int>{2}));
}

TEST(FunctionRing, AThrowingFunctionIsConsumedAndTheRestRunNextTime)
{
    FunctionRing<Receiver> ring(false);
    ASSERT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(1); }));
    ASSERT_TRUE(ring.push([](Receiver*) { throw std::runtime_error("failed"); }));
    ASSERT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(3); }));
    Receiver receiver;
    // The exception leaves drain before function 3 runs. The throwing function is already gone by
    // then, so the second drain goes on with 3.
    EXPECT_THROW(ring.drain(&receiver), std::runtime_error);
    ring.drain(&receiver);
    EXPECT_EQ(receiver.seen, (std::vector<int>{1, 3}));
}

TEST(FunctionRing, DiscardedFunctionsNeverRun)
{
    FunctionRing<Receiver> ring(false);
    ASSERT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(1); }));
    ASSERT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(2); }));
    ring.discardPending();
    ASSERT_TRUE(ring.push([](Receiver* r) { r->seen.push_back(3); }));
    Receiver receiver;
    ring.drain(&receiver);
    EXPECT_EQ(receiver.seen, (std::vector<int>{3}));
}

TEST(FunctionRing, ThreadsHandOverEveryFunctionOnce)
{
    FunctionRing<Receiver> ring(false);
    Receiver receiver;
    constexpr int count = 20000;
    // The ring holds 99 functions, so the producer retries whenever it is full. The functions run
    // inside drain, so seen is touched by the test thread alone.
    std::thread producer([&] {
        for (int i = 0; i < count; ++i)
            while (!ring.push([i](Receiver* r) { r->seen.push_back(i); }))
                std::this_thread::yield();
    });
    while (receiver.seen.size() < size_t(count))
        ring.drain(&receiver);
    producer.join();
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(receiver.seen[size_t(i)], i);
}

TEST(LockFreeMailbox, LatestValueIsFreshOnce)
{
    LockFreeMailbox<int> box;
    EXPECT_EQ(box.fetch().first, nullptr);
    box.publish(1);
    box.publish(2);
    const auto [first, fresh] = box.fetch();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first, 2);
    EXPECT_TRUE(fresh);
    // Nothing was published in between, so the same pointer comes back with the flag cleared.
    const auto [again, freshAgain] = box.fetch();
    EXPECT_EQ(again, first);
    EXPECT_FALSE(freshAgain);
}

TEST(LockFreeMailbox, ReaderNeverSeesAnOlderValueAsNew)
{
    struct Record
    {
        int a = 0, b = 0;
    };
    LockFreeMailbox<Record> box;
    constexpr int count = 100000;
    std::thread producer([&] {
        for (int i = 1; i <= count; ++i)
            box.publish({i, -i});
    });
    int last = 0;
    while (last < count)
    {
        const auto [record, fresh] = box.fetch();
        if (!fresh)
            continue;
        // Each record holds i and -i, so a mix of two publishes would fail here. Values may be
        // skipped, but a fresh one must be larger than the last.
        ASSERT_EQ(record->b, -record->a);
        ASSERT_GT(record->a, last);
        last = record->a;
    }
    producer.join();
}

class AsyncQueue : public ::testing::Test
{
protected:
    // Starts JUCE's message handling for each test, with the test thread as the message thread.
    juce::ScopedJuceInitialiser_GUI juce;

};

TEST_F(AsyncQueue, PushesOfOneBlockRunOnTheMessageThreadInOrder)
{
    LockFreeAsyncUpdateQueue queue;
    std::vector<int> seen;
    std::thread audio([&] {
        for (int i = 0; i < 10; ++i)
            queue.push([&seen, i](LockFreeAsyncUpdateQueue*) { seen.push_back(i); });
    });
    // The message thread is blocked here, so all ten functions are queued before the first one
    // runs.
    audio.join();
    EXPECT_TRUE(dispatchUntil([&] { return seen.size() == 10; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // A later push triggers a new update.
    queue.push([&seen](LockFreeAsyncUpdateQueue*) { seen.push_back(10); });
    EXPECT_TRUE(dispatchUntil([&] { return seen.size() == 11; }));
    EXPECT_EQ(seen.back(), 10);
}
} // namespace
