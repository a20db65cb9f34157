#pragma once
// The window's render side: what the editor's OpenGL context draws each frame
// on its render thread. A frame takes the render ring's work and the display's
// set-up and meters, paints the pane backgrounds into the pane image when size,
// scale or look changed, and composites the display and the layer tree the
// timer published over that image through the layer compositor, into a
// retained window frame (KelLayerCompositor.h, RetainedWindowFrame.h). Frames
// come only when asked for (FramePacing.h); each says at its end whether its
// own state needs another.
//
// Threads: contextCreated, renderFrame and contextClosing run on the context's
// render thread; the methods marked so on the message thread (the editor's
// timer and callbacks); the rest on any thread. The two share the layer
// buffers, the render state, backgrounds dirty, the zoom and the frame pacing
// (atomics or single-writer hand-overs); and, under the frame lock, the display
// panel's frame state and the focus ring's painter record: the render thread
// holds the lock through their share of a frame, the timer only tries it.
//
// Ownership: the editor owns the renderer and everything it is given (the
// OpenGL context and the render load meter itself; the display panel, the
// focus ring, the pane backgrounds' components and the modal viewer through
// its window assembly) and stops the render thread (closing(), then detaching
// the context) before any of them goes.
// The renderer owns the GPU state, the pane image, the retained window frame,
// the layer buffers, the frame pacing and the frame lock.

#include "FramePacing.h"
#include "FrameReport.h"

#include <CPUUsage.h>
#include <EditorProcessorAccess.h>
#include <KelFocusRing.h>
#include <KelGPUContext.h>
#include <KelLayerBuffers.h>
#include <KelSketchPublic.h>
#include <RetainedWindowFrame.h>

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <memory>
#include <mutex>

class EditorRenderer
{
public:
    enum RenderState : int32_t
    {
        renderNotTested = 0,
        renderFailed = 1,
        rendering = 2,
    };

    // The render ring's work goes to ringReceiver; paneBackgrounds is painted
    // as the picture under the window's layers.
    EditorRenderer(EditorProcessorAccess& processor, EditorRingReceiver& ringReceiver, juce::OpenGLContext& glContext,
                   KelSketchPublic& displayPanel, KelFocusRingParent& focusRing, juce::Component& paneBackgrounds,
                   CPUUsage& renderLoad);

    // Message thread, before the context is attached: while the viewer shows,
    // the display is not drawn.
    void hideDisplayWhile(const std::atomic<bool>& modalShowing) { mModalShowing = &modalShowing; }

    // Render thread: the framework's OpenGL renderer callbacks.
    void contextCreated();
    void renderFrame();
    void contextClosing();

    // Message thread: the layer tree and the focus ring's target for the next
    // frame, with what the window shows for the frame report; returns whether
    // the layers differ from those last handed over.
    bool publishLayerTree(std::vector<KelLayerNode> nodes, std::shared_ptr<KelFocusRing::Data> focus,
                          std::string stamp = {});
    // Any thread: whether frames are reported (FrameReport.h), so stamps are wanted.
    bool reportsFrames() const { return mFrameReport.active(); }
    // Message thread: whether the render thread asked for another frame since
    // the last call.
    bool takeRenderRequest() { return mFramePacing.takeRenderRequest(); }
    // Message thread: asks the context for a frame and counts the request.
    void requestFrame();
    // Message thread: the frame lock when no frame holds it (owns_lock() says).
    std::unique_lock<std::mutex> tryFrameLock() { return std::unique_lock<std::mutex>(mFrameLock, std::try_to_lock); }
    // Frame lock held: whether the focus ring's painter shows another record than its target's.
    bool focusRingOutdated() const;
    // Message thread, in the editor's destructor before the context detaches:
    // aborts a pane paint waiting for the message lock, and none starts again.
    void closing();

    // Any thread.
    int32_t state() const { return mRenderState.load(); }
    // Message thread: no OpenGL to render with; the window works without its drawing.
    void markFailed() { mRenderState = renderFailed; }
    float zoom() const { return mZoom.load(); }
    void setZoom(float zoom) { mZoom = zoom; }
    void repaintPaneBackgrounds() { mBackgroundsDirty = true; }
    bool paneBackgroundsDirty() const { return mBackgroundsDirty.load(); }
    uint64_t presentedFrames() const { return mFramePacing.presented(); }
    uint64_t requestedFrames() const { return mFramePacing.requested(); }

private:
    // The window framebuffer's size and the scales a frame draws at.
    struct FrameSize
    {
        int width = 0, height = 0;
        float renderScale = 1.0f;
    };

    // Render thread: the steps of a frame; renderFrameSteps returns whether
    // the frame's own state needs another.
    bool renderFrameSteps();
    bool takeDisplayInput();
    void handDisplayItsSetUp();
    bool contextUsable() const;
    FrameSize startFrame();
    bool updatePaneImage(const FrameSize& size);
    void paintPaneBackgrounds(const FrameSize& size);
    bool compositeWindow(const KelLayerSnapshot* snapshot, const FrameSize& size, bool paneImageChanged,
                         std::unique_lock<std::mutex>& frameLock, bool& anotherWanted);
    void prepareDisplay(const FrameSize& size);
    bool compositeDisplay(const FrameSize& size, bool anotherWanted);
    void showFocusRingOf(const KelLayerSnapshot& snapshot);
    void drawPaneImage(const FrameSize& size);
    static bool layersSettling(const KelLayerSnapshot& snapshot);
    void releaseRenderResources();

    EditorProcessorAccess& mProcessor;
    EditorRingReceiver& mRingReceiver;
    juce::OpenGLContext& mGLContext;
    KelSketchPublic& mDisplayPanel;
    KelFocusRingParent& mFocusRing;
    juce::Component& mPaneBackgrounds;
    CPUUsage& mRenderLoad;
    const std::atomic<bool>* mModalShowing = nullptr;

    std::atomic<int32_t> mRenderState{renderNotTested};
    std::atomic<bool> mBackgroundsDirty{true};
    std::atomic<float> mZoom{1.0f};
    KelLayerBuffers mLayerBuffers;
    FramePacing mFramePacing;
    FrameReport mFrameReport;
    std::string mShownStamp; // render thread: the stamp of the snapshot last drawn
    std::mutex mFrameLock;
    // Render thread: the display's set-up hand-over, the GPU state, the pane
    // image with the size and scale it was painted at, and the window's image.
    bool mDisplayDataReceived = false;
    int mFramesWithoutDisplay = 0;
    juce::Image mPaneBackgroundImage;
    FrameSize mPaneImageSize{0, 0, 0.0f};
    std::unique_ptr<KelGPUContext> mGPUContext;
    RetainedWindowFrame mWindowFrame;
    // The render thread takes the message manager's lock to paint the pane
    // backgrounds from the live components; closing aborts a waiting request
    // and, with mClosing set, no new one starts.
    juce::MessageManager::Lock mMessageLock;
    std::atomic<bool> mClosing{false};
};
