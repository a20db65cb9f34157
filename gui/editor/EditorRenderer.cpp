// The window framebuffer has no multisampling: every quad lands on whole
// device pixels once still (a layer is repainted at its whole-pixel offset
// with the fraction drawn into its raster; the display's canvases sit at
// whole pixels; the pane image covers the window), so samples would change
// no pixel of a settled frame, only cost one resolve per frame.
#include "EditorRenderer.h"

#include "CallbackBoundary.h"

#include <GLCapabilities.h>
#include <GLStateGuard.h>
#include <KelLayerCompositor.h>
#include <PaneBackgroundRender.h>

using namespace juce::gl;

namespace
{
// The render load is the frame time in percent of a 60 Hz frame period.
constexpr double loadFramesPerSecond = 60.0;

bool sameOutline(const KelFocusRing::Data& a, const KelFocusRing::Data& b)
{
    return a.focusId == b.focusId && a.visible == b.visible && a.x == b.x && a.y == b.y && a.width == b.width
           && a.height == b.height && a.cornerRadius == b.cornerRadius && a.shape == b.shape && a.margin == b.margin
           && a.transform == b.transform && std::equal(std::begin(a.colour), std::end(a.colour), std::begin(b.colour));
}
} // namespace

EditorRenderer::EditorRenderer(EditorProcessorAccess& processor, EditorRingReceiver& ringReceiver,
                               juce::OpenGLContext& glContext, KelSketchPublic& displayPanel,
                               KelFocusRingParent& focusRing, juce::Component& paneBackgrounds, CPUUsage& renderLoad)
    : mProcessor(processor),
      mRingReceiver(ringReceiver),
      mGLContext(glContext),
      mDisplayPanel(displayPanel),
      mFocusRing(focusRing),
      mPaneBackgrounds(paneBackgrounds),
      mRenderLoad(renderLoad)
{
}

void EditorRenderer::contextCreated()
{
    runAtCallbackBoundary([this] {
        releaseRenderResources();
        mGPUContext = std::make_unique<KelGPUContext>();
        mGPUContext->uiScale = mZoom.load();
        mBackgroundsDirty = true;
    });
}

void EditorRenderer::contextClosing()
{
    runAtCallbackBoundary([this] {
        const std::lock_guard<std::mutex> frameLock(mFrameLock);
        releaseRenderResources();
        mDisplayPanel.openGLContextClosing();
    });
}

void EditorRenderer::releaseRenderResources()
{
    mPaneBackgroundImage = {};
    mPaneImageSize = {0, 0, 0.0f};
    if (mGPUContext != nullptr)
        mGPUContext->releaseGLObjects();
    mWindowFrame.forget();
}

void EditorRenderer::closing()
{
    mClosing = true;
    mMessageLock.abort();
}

bool EditorRenderer::publishLayerTree(std::vector<KelLayerNode> nodes, std::shared_ptr<KelFocusRing::Data> focus,
                                      std::string stamp)
{
    const bool layersChanged = mFramePacing.layerTreeChanged(nodes);
    KelLayerSnapshot& snapshot = mLayerBuffers.writerSnapshot();
    snapshot.value = 0;
    snapshot.nodes = std::move(nodes);
    snapshot.focusData = std::move(focus);
    snapshot.stamp = std::move(stamp);
    mLayerBuffers.publish();
    return layersChanged;
}

void EditorRenderer::requestFrame()
{
    mFramePacing.countRequest();
    mGLContext.triggerRepaint();
}

bool EditorRenderer::focusRingOutdated() const
{
    const auto target = std::atomic_load(&mFocusRing.currentData);
    return !sameOutline(mFocusRing.painter->data, target != nullptr ? *target : KelFocusRing::Data{});
}

void EditorRenderer::renderFrame()
{
    bool anotherWanted = false;
    runAtCallbackBoundary([&] { anotherWanted = renderFrameSteps(); });
    // The framework swaps after every render callback, whatever it drew.
    mFramePacing.framePresented(anotherWanted);
    mFrameReport.frameEnded(mShownStamp, !anotherWanted);
}

bool EditorRenderer::renderFrameSteps()
{
    mRenderLoad.begin();
    // Held through everything the timer looks at between frames.
    std::unique_lock<std::mutex> frameLock(mFrameLock);
    bool anotherWanted = takeDisplayInput();
    if (mRenderState.load() != rendering && !contextUsable())
    {
        mRenderState = renderFailed;
        return false;
    }
    if (mGPUContext == nullptr)
        return false;

    const FrameSize size = startFrame();
    const bool paneImageChanged = updatePaneImage(size);
    if (mRenderState.load() == renderFailed)
        return false;
    const KelLayerSnapshot* snapshot = mLayerBuffers.take();
    if (snapshot != nullptr && mFrameReport.active())
        mShownStamp = snapshot->stamp;
    if (!compositeWindow(snapshot, size, paneImageChanged, frameLock, anotherWanted))
        return false;
    if (snapshot == nullptr)
        return anotherWanted;
    anotherWanted = anotherWanted || layersSettling(*snapshot);
    mRenderState = rendering;
    mRenderLoad.end(loadFramesPerSecond, 1);
    return anotherWanted;
}

// The render ring's work, the display's set-up and its meters; true while a
// display still to be made from the stand-in set-up needs more frames.
bool EditorRenderer::takeDisplayInput()
{
    mProcessor.renderRing().drain(&mRingReceiver);
    handDisplayItsSetUp();
    mDisplayPanel.deliverMeterData();
    return !mDisplayPanel.hasDisplay();
}

void EditorRenderer::handDisplayItsSetUp()
{
    const auto [record, fresh] = mProcessor.renderSetUpMailbox().fetch();
    if (record != nullptr && (fresh || !mDisplayDataReceived))
    {
        mDisplayDataReceived = true;
        mDisplayPanel.setHostConfig(*record);
    }
    if (mDisplayPanel.hasDisplay())
    {
        mFramesWithoutDisplay = 0;
        return;
    }
    // A host that never starts audio still gets a display, from the seventh frame on.
    if (++mFramesWithoutDisplay > 6)
    {
        AudioParamsForUI standIn;
        standIn.innerBlockSize = standIn.hostBlockSize = 256;
        standIn.innerSampleRate = standIn.hostSampleRate = 48000.0;
        standIn.numInputChannels = standIn.numOutputChannels = 2;
        standIn.latencySamples = 0;
        standIn.inputLayout = standIn.outputLayout = 1;
        mDisplayPanel.setHostConfig(standIn);
    }
}

// Until a frame has rendered: whether this context can run the compositor at all.
bool EditorRenderer::contextUsable() const
{
    juce::Component* target = mGLContext.getTargetComponent();
    return juce::OpenGLContext::getCurrentContext() == &mGLContext && target != nullptr
           && target->getCachedComponentImage() != nullptr && mGLContext.isActive()
           && glVersionSupportsCompositor(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

// The viewport's size, with the scales the GPU state draws at this frame.
EditorRenderer::FrameSize EditorRenderer::startFrame()
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const FrameSize size{viewport[2], viewport[3], float(mGLContext.getRenderingScale())};
    mGPUContext->renderScale = size.renderScale;
    mGPUContext->uiScale = mZoom.load();
    mGPUContext->quad->scale = mZoom.load() * size.renderScale;
    return size;
}

// The pane image is painted with the framework's renderer, which binds its own
// framebuffers, so it is done before the window target is bound. Returns
// whether it was painted again.
bool EditorRenderer::updatePaneImage(const FrameSize& size)
{
    if (!mPaneBackgroundImage.isValid() || juce::OpenGLImageType::getFrameBufferFrom(mPaneBackgroundImage) == nullptr)
        mBackgroundsDirty = true;
    if (!mBackgroundsDirty.exchange(false) && size.width == mPaneImageSize.width && size.height == mPaneImageSize.height
        && size.renderScale == mPaneImageSize.renderScale)
        return false;
    paintPaneBackgrounds(size);
    return true;
}

void EditorRenderer::paintPaneBackgrounds(const FrameSize& size)
{
    mPaneImageSize = size;
    // The display keeps its canvases at the scale of its last forced frame:
    // without this a new window size left it drawing at the old one, where the
    // layers hide it.
    mDisplayPanel.forceNextFrame();
    if (mPaneBackgroundImage.isValid() && mPaneBackgroundImage.getWidth() == size.width
        && mPaneBackgroundImage.getHeight() == size.height)
        mPaneBackgroundImage.clear(mPaneBackgroundImage.getBounds());
    else
        mPaneBackgroundImage = juce::Image(juce::Image::ARGB, std::max(1, size.width), std::max(1, size.height), true,
                                           juce::OpenGLImageType());
    if (juce::OpenGLImageType::getFrameBufferFrom(mPaneBackgroundImage) == nullptr)
    {
        mRenderState = renderFailed;
        return;
    }
    const GLStateGuard restore({GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                                GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_FRAMEBUFFER_BINDING});
    const float scale = mZoom.load() * size.renderScale;
    // Closing aborts a waiting request; no new one starts once it has begun.
    const bool painted =
        !mClosing.load() && renderComponentToFrameBuffer(mPaneBackgrounds, mPaneBackgroundImage, scale, mMessageLock);
    // Without the lock the panes wait for the next frame.
    if (!painted)
        mBackgroundsDirty = true;
}

// The window through the layer compositor: the display under the layers, the
// layers over the pane image, kept in the retained frame. The frame lock is
// let go once the display and the focus ring are done with. False when the
// frame was lost.
bool EditorRenderer::compositeWindow(const KelLayerSnapshot* snapshot, const FrameSize& size, bool paneImageChanged,
                                     std::unique_lock<std::mutex>& frameLock, bool& anotherWanted)
{
    const bool drawDisplay = mRenderState.load() == rendering && !mModalShowing->load();
    WindowFrameParts parts;
    parts.retained = &mWindowFrame;
    parts.baseChanged = paneImageChanged;
    parts.drawBase = [&] { drawPaneImage(size); };
    if (drawDisplay)
        parts.beforeLayers = [&] { prepareDisplay(size); };
    parts.underLayers = [&] {
        if (drawDisplay)
            anotherWanted = compositeDisplay(size, anotherWanted);
        showFocusRingOf(*snapshot);
        frameLock.unlock();
    };
    return compositeLayerFrame(*mGPUContext, snapshot, size.width, size.height, parts);
}

void EditorRenderer::prepareDisplay(const FrameSize& size)
{
    mDisplayPanel.prepareFrame(mGLContext, mZoom.load());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.width, size.height);
}

// Over the pane picture, which the retained frame draws first. Returns
// whether another frame is wanted, asking the display only when none is yet.
bool EditorRenderer::compositeDisplay(const FrameSize& size, bool anotherWanted)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mDisplayPanel.compositeFrame();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.width, size.height);
    return anotherWanted || mDisplayPanel.wantsFrame();
}

// The focus ring shows the target the snapshot was taken with, or nothing
// while the timer has moved on to another.
void EditorRenderer::showFocusRingOf(const KelLayerSnapshot& snapshot)
{
    KelFocusRingParent::Painter& ring = *mFocusRing.painter;
    const auto target = std::atomic_load(&mFocusRing.currentData);
    const KelFocusRing::Data shown = target != nullptr && target == snapshot.focusData ? *target : KelFocusRing::Data{};
    if (!sameOutline(ring.data, shown))
    {
        ring.data = shown;
        mFocusRing.scaffold->markDirty();
    }
}

void EditorRenderer::drawPaneImage(const FrameSize& size)
{
    auto* frameBuffer = juce::OpenGLImageType::getFrameBufferFrom(mPaneBackgroundImage);
    if (frameBuffer == nullptr || frameBuffer->getTextureID() == 0)
        return;
    const GLStateGuard restore(
        {GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING});
    glBindTexture(GL_TEXTURE_2D, frameBuffer->getTextureID());
    const juce::Rectangle<int> area(0, 0, size.width, size.height);
    mGLContext.copyTexture(area, area, size.width, size.height, false);
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool EditorRenderer::layersSettling(const KelLayerSnapshot& snapshot)
{
    for (const auto& node : snapshot.nodes)
        if (node.scaffold && subtreeSettling(*node.scaffold))
            return true;
    return false;
}
