// The record of errors dropped at callback boundaries: what it keeps of one
// error, of an exception being handled, of a message longer than it holds,
// and of many threads recording while another reads (checked by the thread
// sanitizer, and for whole messages here). The record is one per process, so
// each case looks at what its own recording changed.
#include "DroppedErrors.h"
#include "WellFormedUtf8.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(DroppedErrors, KeepsTheNewestPlaceAndMessage)
{
    struct Case
    {
        const char* place;
        const char* message;
        std::string kept;
    };
    const Case cases[] = {
        {"render frame", "out of memory", "render frame: out of memory"},
        {"paint callback", nullptr, "paint callback"},
        {"timer callback", "", "timer callback: "},
    };
    for (const Case& c : cases)
    {
        const uint64_t before = DroppedErrors::count();
        DroppedErrors::record(c.place, c.message);
        EXPECT_EQ(DroppedErrors::count(), before + 1) << c.kept;
        EXPECT_EQ(DroppedErrors::lastMessage(), c.kept);
    }
}

TEST(DroppedErrors, TheExceptionBeingHandledGivesItsMessage)
{
    const uint64_t before = DroppedErrors::count();
    try
    {
        throw std::runtime_error("no GL context");
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("layer frame");
    }
    EXPECT_EQ(DroppedErrors::lastMessage(), "layer frame: no GL context");
    try
    {
        throw 42;
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("link opening");
    }
    EXPECT_EQ(DroppedErrors::lastMessage(), "link opening: unknown exception");
    EXPECT_EQ(DroppedErrors::count(), before + 2);
}

TEST(DroppedErrors, ALongMessageIsCutToWholeCharacters)
{
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "\xc3\xa9";                   // é, two bytes
    DroppedErrors::record("x", accents.c_str()); // "x: " puts every é at an odd offset
    const std::string kept = DroppedErrors::lastMessage();
    EXPECT_TRUE(isWellFormedUtf8(kept.data(), kept.size()));
    EXPECT_GT(kept.size(), 200u);
    EXPECT_LT(kept.size(), accents.size());
    EXPECT_EQ(kept.rfind("x: \xc3\xa9", 0), 0u);

    DroppedErrors::record("short", "after");
    EXPECT_EQ(DroppedErrors::lastMessage(), "short: after") << "a shorter message leaves nothing of the longer one";
}

TEST(DroppedErrors, ThreadsRecordWhileAReaderSeesWholeMessages)
{
    constexpr int writers = 4, perWriter = 20000;
    std::vector<std::string> messages;
    for (int w = 0; w < writers; ++w)
        messages.push_back(std::string(size_t(20 + 30 * w), char('a' + w)));
    const std::set<std::string> whole(messages.begin(), messages.end());

    const uint64_t before = DroppedErrors::count();
    DroppedErrors::record("thread", messages[0].c_str());
    std::atomic<int> running{writers};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i)
                DroppedErrors::record("thread", messages[size_t(w)].c_str());
            running.fetch_sub(1);
        });
    int torn = 0, reads = 0;
    while (running.load() > 0)
    {
        const std::string kept = DroppedErrors::lastMessage();
        torn += kept.rfind("thread: ", 0) == 0 && whole.count(kept.substr(8)) == 1 ? 0 : 1;
        ++reads;
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(DroppedErrors::count(), before + 1 + uint64_t(writers) * perWriter);
}
