#pragma once
// Hands the layer tree from the editor's timer (message thread) to the render
// thread without locks: three snapshots, one being filled, one published, one
// being drawn. The published snapshot's index and the "fresh" flag share one
// atomic word, so the render thread never takes an older snapshot as new.
// Snapshots are reused, never freed during a hand-over: filling one replaces
// its nodes, which releases the Scaffolds it held.
//
// Threads: exactly one writer (message thread: writerSnapshot, publish) and
// one reader (render thread: take). The buffers own the three snapshots.

#include "KelLayerNode.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct KelLayerSnapshot
{
    int32_t value = 0; // passed on to the display panel with the snapshot
    std::vector<KelLayerNode> nodes;
    // The focus ring's painter data when the snapshot was taken.
    std::shared_ptr<const void> focusData;
};

class KelLayerBuffers
{
public:
    KelLayerBuffers() = default;
    KelLayerBuffers(const KelLayerBuffers&) = delete;
    KelLayerBuffers& operator=(const KelLayerBuffers&) = delete;

    // Message thread: the snapshot to fill in place before publish().
    KelLayerSnapshot& writerSnapshot() { return mSnapshots[mWriterIndex]; }

    // Message thread: the filled snapshot becomes the newest; the writer gets
    // the previously published one back to fill next time.
    void publish()
    {
        const uint32_t old = mShared.exchange(mWriterIndex | freshBit, std::memory_order_acq_rel);
        mWriterIndex = old & indexMask;
    }

    // Render thread: the newest snapshot, or the one taken last when nothing
    // new was published (null before the first publication).
    const KelLayerSnapshot* take()
    {
        if ((mShared.load(std::memory_order_acquire) & freshBit) != 0)
        {
            const uint32_t old = mShared.exchange(mReaderIndex, std::memory_order_acq_rel);
            mReaderIndex = old & indexMask;
            mCurrent = &mSnapshots[mReaderIndex];
        }
        return mCurrent;
    }

private:
    static constexpr uint32_t indexMask = 3;
    static constexpr uint32_t freshBit = 4;

    std::array<KelLayerSnapshot, 3> mSnapshots;
    uint32_t mWriterIndex = 0;            // message thread
    uint32_t mReaderIndex = 2;            // render thread
    std::atomic<uint32_t> mShared{1};     // published index | freshBit
    const KelLayerSnapshot* mCurrent = nullptr; // render thread
};
