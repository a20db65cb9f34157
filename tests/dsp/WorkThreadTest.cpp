/*
 * These tests hand functions to a single worker thread and check order, blocking, shutdown and
 * error handling. Submitting waits while an earlier function is still running, so at most one runs
 * at a time and they run in submission order. Waiting until idle is the point after which results
 * may be read.
 */
#include "MRVSingleFunctionWorkThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(WorkThread, SubmittedFunctionsRunInOrder)
{
    std::vector<int> order;
    std::mutex orderMutex;
    {
        MRVSingleFunctionWorkThread worker;
        for (int i = 0; i < 5; ++i)
            worker.submit([&, i] {
                std::lock_guard<std::mutex> lock(orderMutex);
                order.push_back(i);
            });
        // Needed before the worker leaves scope, since its destructor may skip a function that has
        // not started yet.
        worker.waitUntilIdle();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(WorkThread, SubmitBlocksWhileAFunctionRuns)
{
    MRVSingleFunctionWorkThread worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> firstRunning{false};
    std::atomic<bool> firstDone{false};
    std::atomic<bool> secondSawFirstDone{false};

    worker.submit([&] {
        firstRunning = true;
        released.wait();
        firstDone = true;
    });
    // Without this wait the second submission could be made before the first function is running,
    // and the check below would prove nothing.
    while (!firstRunning)
        std::this_thread::yield();

    std::atomic<bool> secondSubmitted{false};
    std::thread submitter([&] {
        worker.submit([&] { secondSawFirstDone = firstDone.load(); });
        // Set only once submit has returned, so it stays false for as long as the call blocks.
        secondSubmitted = true;
    });
    // Gives the submitter time to reach its call. A slow thread start cannot cause a false
    // failure, because the flag would still be false.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(secondSubmitted) << "submit must wait for the running function";
    release.set_value();
    submitter.join();
    // The join ensures the second function has been handed over; this wait ensures it has finished
    // before its flag is read and the captured locals are destroyed.
    worker.waitUntilIdle();
    EXPECT_TRUE(secondSawFirstDone);
}

TEST(WorkThread, WaitUntilIdleOnIdleWorkerReturnsAtOnce)
{
    MRVSingleFunctionWorkThread worker;
    const auto start = std::chrono::steady_clock::now();
    worker.waitUntilIdle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(WorkThread, DestroyingRightAfterASubmissionNeitherHangsNorRunsTwice)
{
    // Whether the worker wakes before the destructor's stop is a race; a
    // function not yet started when stop is set is skipped. Many rounds cover
    // both orders.
    for (int round = 0; round < 50; ++round)
    {
        // Declared outside the worker's scope, so the counter still exists while the destructor
        // joins in any running function.
        std::atomic<int> runs{0};
        {
            MRVSingleFunctionWorkThread worker;
            worker.submit([&] { ++runs; });
        }
        EXPECT_LE(runs.load(), 1);
    }
}

TEST(WorkThread, ExceptionsOfSubmittedFunctionsAreCaught)
{
    MRVSingleFunctionWorkThread worker;
    std::atomic<bool> ranAfter{false};
    worker.submit([] { throw std::runtime_error("build failed"); });
    worker.submit([] { throw 42; });
    worker.submit(std::function<void()>{}); // empty: bad_function_call on the worker
    worker.submit([&] { ranAfter = true; });
    worker.waitUntilIdle();
    EXPECT_TRUE(ranAfter);
    // The runtime_error, the thrown int and the empty function count one each; the last function
    // succeeds and adds nothing.
    EXPECT_EQ(worker.getNumFailedFunctions(), 3u);
}

TEST(WorkThread, CapturesAreReleasedOnTheWorker)
{
    MRVSingleFunctionWorkThread worker;
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    // Moving the token leaves the submitted function as its sole owner, so the weak pointer
    // expires once that function is destroyed.
    worker.submit([held = std::move(token)] { (void)held; });
    worker.waitUntilIdle();
    EXPECT_TRUE(watch.expired()) << "the function's captures outlive its run";
}

// Several submitters and an idle waiter hammer one worker; every submitted
// function runs exactly once and never two at a time.
TEST(WorkThreadStress, ConcurrentSubmittersRunEveryFunctionOnce)
{
    MRVSingleFunctionWorkThread worker;
    constexpr int numSubmitters = 4;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<long> runs{0};
    std::atomic<long> submitted{0};
    std::atomic<bool> stop{false};

    std::vector<std::thread> threads;
    for (int t = 0; t < numSubmitters; ++t)
        threads.emplace_back([&] {
            while (!stop.load())
            {
                worker.submit([&] {
                    // fetch_add returns the previous value, so anything but 0 means another
                    // function is inside at the same moment.
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    ++runs;
                    inside.fetch_sub(1);
                });
                ++submitted;
            }
        });
    threads.emplace_back([&] {
        while (!stop.load())
            worker.waitUntilIdle();
    });

    std::this_thread::sleep_for(2s);
    stop = true;
    for (auto& thread : threads)
        thread.join();
    // Joining ends the submissions, but the last function may still be running; the two totals
    // agree only after this wait.
    worker.waitUntilIdle();

    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(runs.load(), submitted.load());
    EXPECT_GT(runs.load(), 0);
}
