#pragma once
// When the window presents a frame: only when what it shows would change.
// The framework's OpenGL context does not repaint on its own (continuous
// repainting stays off), so the render callback runs, and the framework swaps
// a frame, only when the timer asks for one or the framework itself needs one
// (the window was exposed or resized). Each tick the timer asks when the
// layer tree it hands over differs from the last one in shape or geometry or
// holds a layer to repaint, when the focus ring, the pane backgrounds or the
// display have something new, or when the last frame said that its own state
// needs another (a moved layer not yet settled, a display not yet made, an
// animation). This object keeps the tree's shape from tick to tick, carries
// the render thread's request to the timer and counts the frames.
//
// Threads: layerTreeChanged, takeRenderRequest and countRequest on the message
// thread; framePresented on the render thread; the counts on any thread.
// Owned by the editor.

#include <KelLayerNode.h>

#include <atomic>
#include <cstdint>
#include <vector>

class FramePacing
{
public:
    // Message thread: whether the nodes differ from those of the last call in
    // shape, geometry, opacity, visibility or focus, or hold a layer marked
    // for repainting.
    bool layerTreeChanged(const std::vector<KelLayerNode>& nodes);

    // Message thread: whether the render thread asked for another frame since
    // the last take.
    bool takeRenderRequest() { return mAnotherWanted.exchange(false, std::memory_order_acq_rel); }
    // Message thread: the timer asked the context for a frame.
    void countRequest() { mRequested.fetch_add(1, std::memory_order_relaxed); }

    // Render thread, at the end of every render callback (the framework swaps
    // each one): whether the frame's own state needs another.
    void framePresented(bool anotherWanted);

    uint64_t presented() const { return mPresented.load(std::memory_order_acquire); }
    uint64_t requested() const { return mRequested.load(std::memory_order_relaxed); }

private:
    // One node without its children, in depth-first order.
    struct LayerShape
    {
        const void* scaffold = nullptr;
        float alpha = 1.0f;
        bool visible = false;
        int32_t focusState = 0;
        int32_t bounds[4] = {0, 0, 0, 0};
        float position[2] = {0, 0};
        float clip[4] = {0, 0, 0, 0};
        size_t childCount = 0;
        bool operator==(const LayerShape&) const = default;
    };

    // Appends the nodes' shapes; true when one of them is marked dirty.
    static bool flatten(const std::vector<KelLayerNode>& nodes, std::vector<LayerShape>& out);

    std::vector<LayerShape> mShape, mScratch; // message thread
    std::atomic<bool> mAnotherWanted{false};
    std::atomic<uint64_t> mPresented{0};
    std::atomic<uint64_t> mRequested{0};
};
