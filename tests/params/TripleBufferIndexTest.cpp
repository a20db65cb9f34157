// The triple-buffer index protocol that MRVDataMover, LockFreeMailbox and
// KelLayerBuffers share: against a model of what the reader must hold after
// each step of a sequence, and with one writer and one reader thread over
// slots of plain (non-atomic) fields, which the thread sanitizer checks for
// publication without ordering.
#include "TripleBufferIndex.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>

TEST(TripleBufferIndex, ReaderTakesTheNewestPublishedSlotOnce)
{
    // p: the writer publishes; t: the reader takes.
    for (const std::string steps : {"t", "pt", "ppt", "ptt", "pptpt", "ptptpt", "ppppttpppt", "tptppptpt"})
    {
        TripleBufferIndex index;
        bool unread = false;
        uint32_t newest = 3; // none yet
        for (const char step : steps)
        {
            if (step == 'p')
            {
                newest = index.writerSlot();
                index.publish();
                unread = true;
            }
            else
            {
                const uint32_t held = index.readerSlot();
                EXPECT_EQ(index.take(), unread) << steps;
                EXPECT_EQ(index.readerSlot(), unread ? newest : held) << steps;
                unread = false;
            }
            EXPECT_EQ(index.hasFresh(), unread) << steps;
            EXPECT_LT(index.writerSlot(), 3u) << steps;
            EXPECT_LT(index.readerSlot(), 3u) << steps;
            EXPECT_NE(index.writerSlot(), index.readerSlot()) << steps;
            if (unread)
                EXPECT_NE(index.writerSlot(), newest) << "the writer would overwrite the unread slot: " << steps;
        }
    }
}

TEST(TripleBufferIndex, OneWriterOneReaderSeeWholeSlotsInOrder)
{
    struct Slot
    {
        int first = 0;
        int second = 0;
    };
    std::array<Slot, 3> slots{};
    TripleBufferIndex index;
    constexpr int rounds = 200000;
    std::atomic<bool> done{false};

    std::thread writer([&] {
        for (int i = 1; i <= rounds; ++i)
        {
            Slot& slot = slots[index.writerSlot()];
            slot.first = i;
            slot.second = -i;
            index.publish();
        }
        done.store(true);
    });

    int last = 0, taken = 0;
    bool whole = true, ordered = true;
    while (last < rounds && !(done.load() && !index.hasFresh()))
    {
        if (!index.take())
            continue;
        const Slot& slot = slots[index.readerSlot()];
        whole = whole && slot.second == -slot.first;
        ordered = ordered && slot.first > last;
        last = slot.first;
        ++taken;
    }
    writer.join();
    if (index.take())
        last = slots[index.readerSlot()].first;
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(last, rounds) << "the last publication reaches the reader";
}
