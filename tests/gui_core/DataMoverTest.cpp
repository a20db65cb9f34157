/*
 * Exercises MRVDataMover as a mailbox from one writer to one reader, first on a single thread and
 * then across two. A statement through write() publishes by itself: the tests call nothing else
 * before read() sees the value. read() returns a pointer to the newest record, or null before the
 * first publication, and records overwritten between two reads are skipped.
 */
#include "MRVDataMover.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace
{
struct Record
{
    int value = 0;
};

TEST(DataMover, ReadBeforeAnyPublicationIsNull)
{
    MRVDataMover<Record> mover;
    EXPECT_EQ(mover.read(), nullptr);
}

TEST(DataMover, NewestPublicationWinsAndARepeatedReadReturnsTheSameRecord)
{
    MRVDataMover<Record> mover;
    mover.write() = Record{1};
    mover.write() = Record{2};
    const Record* first = mover.read();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 2);
    EXPECT_EQ(mover.read(), first);
    EXPECT_EQ(mover.read()->value, 2);

    mover.write()->value = 3;
    EXPECT_EQ(mover.read()->value, 3);
    // The record read before stays as it was: the writer never fills the reader's buffer.
    EXPECT_EQ(first->value, 2);
}

TEST(DataMover, WriteAccessChangesOneFieldOfTheStagingCopy)
{
    struct Pair
    {
        int a = 0, b = 0;
    };
    MRVDataMover<Pair> mover;
    mover.write() = Pair{1, 2};
    mover.write()->b = 5;
    const Pair* read = mover.read();
    // Field a was not written again: its 1 comes from the earlier Pair{1, 2}, so publishing must
    // leave the staging copy up to date.
    EXPECT_EQ(read->a, 1);
    EXPECT_EQ(read->b, 5);
}

TEST(DataMover, ManyRoundsNeverHandTheReaderAStaleRecordAsNew)
{
    MRVDataMover<Record> mover;
    int lastSeen = 0;
    for (int i = 1; i <= 50; ++i)
    {
        // Publishes one to three records between reads. Round 50 writes 500, 501 and 502, and the
        // read must give 502.
        for (int k = 0; k < i % 3 + 1; ++k)
            mover.write() = Record{i * 10 + k};
        const Record* r = mover.read();
        EXPECT_EQ(r->value, i * 10 + i % 3);
        EXPECT_GT(r->value, lastSeen);
        lastSeen = r->value;
    }
}

// Runs under TSan: the writer publishes records whose two halves must agree,
// the reader checks every record it gets is whole and never older than the last.
TEST(DataMover, OneWriterOneReaderSeeWholeRecordsInOrder)
{
    struct Pair
    {
        int64_t serial = 0;
        int64_t check = 0;
    };
    MRVDataMover<Pair> mover;
    // Published before the thread starts, because the loop below dereferences read() without a
    // null check.
    mover.write() = Pair{0, 0};
    constexpr int64_t rounds = 200000;
    std::atomic<bool> done{false};

    std::thread writer([&] {
        for (int64_t i = 1; i <= rounds; ++i)
            mover.write() = Pair{i, -i};
        done.store(true);
    });

    int64_t last = 0;
    bool whole = true, ordered = true;
    while (!done.load() || last != rounds)
    {
        const Pair* p = mover.read();
        whole = whole && p->check == -p->serial;
        ordered = ordered && p->serial >= last;
        last = p->serial;
        // The first read may predate the final record. Once done is seen, that record is
        // published, so a second read must reach it.
        if (done.load() && last != rounds)
            last = mover.read()->serial;
    }
    writer.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, rounds);
}
} // namespace
