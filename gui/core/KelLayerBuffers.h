#pragma once
// Hands the layer tree from the editor's timer (message thread) to the render
// thread without locks: three snapshots, one being filled, one published, one
// being drawn (the indices: TripleBufferIndex), so the render thread never
// takes an older snapshot as new.
// Snapshots are reused, never freed during a hand-over: filling one replaces
// its nodes, which releases the Scaffolds it held.
//
// Threads: exactly one writer (message thread: writerSnapshot, publish) and
// one reader (render thread: take). The buffers own the three snapshots.

#include "KelLayerNode.h"
#include "TripleBufferIndex.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KelLayerSnapshot
{
    int32_t value = 0; // passed on to the display panel with the snapshot
    std::vector<KelLayerNode> nodes;
    // The focus ring's painter data when the snapshot was taken.
    std::shared_ptr<const void> focusData;
    // What the window showed when the snapshot was taken, for a frame report; empty when none is kept.
    std::string stamp;
};

class KelLayerBuffers
{
public:
    KelLayerBuffers() = default;
    KelLayerBuffers(const KelLayerBuffers&) = delete;
    KelLayerBuffers& operator=(const KelLayerBuffers&) = delete;

    // Message thread: the snapshot to fill in place before publish().
    KelLayerSnapshot& writerSnapshot() { return mSnapshots[mIndex.writerSlot()]; }

    // Message thread: the filled snapshot becomes the newest; the writer gets
    // the previously published one back to fill next time.
    void publish() { mIndex.publish(); }

    // Render thread: the newest snapshot, or the one taken last when nothing
    // new was published (null before the first publication).
    const KelLayerSnapshot* take()
    {
        if (mIndex.take())
            mCurrent = &mSnapshots[mIndex.readerSlot()];
        return mCurrent;
    }

private:
    std::array<KelLayerSnapshot, 3> mSnapshots;
    TripleBufferIndex mIndex;
    const KelLayerSnapshot* mCurrent = nullptr; // render thread
};
