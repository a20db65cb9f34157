// The render thread's side of the window: GPU state per native context, and
// each frame the pane backgrounds (repainted only when size or scale change),
// then the layer tree the timer published, composited with premultiplied
// blending, and the render load measurement. The window's quads are recorded
// and drawn into a retained image only where they changed, which is then
// copied to the window (RetainedWindowFrame.h). Frames come only when asked
// for (FramePacing.h); each says at its end whether its own state needs another.
// The window framebuffer has no multisampling: every quad lands on whole
// device pixels once still (a layer is repainted at its whole-pixel offset
// with the fraction drawn into its raster; the display's canvases sit at
// whole pixels; the pane image covers the window), so samples would change
// no pixel of a settled frame, only cost one resolve per frame.
#include "CallbackBoundary.h"
#include "DroppedErrors.h"
#include "KelAudioProcessorEditor.h"

#include <GLCapabilities.h>
#include <KelLayerCompositor.h>
#include <KelRenderTarget.h>
#include <PaneBackgroundRender.h>

#include <chrono>

using namespace juce::gl;

namespace
{
bool sameOutline(const KelFocusRing::Data& a, const KelFocusRing::Data& b)
{
    return a.focusId == b.focusId && a.visible == b.visible && a.x == b.x && a.y == b.y && a.width == b.width
           && a.height == b.height && a.cornerRadius == b.cornerRadius && a.shape == b.shape
           && a.margin == b.margin && a.transform == b.transform
           && std::equal(std::begin(a.colour), std::end(a.colour), std::begin(b.colour));
}
} // namespace

void KelAudioProcessorEditor::newOpenGLContextCreated()
{
    runAtCallbackBoundary([this] {
        releaseRenderResources();
        mGPUContext = std::make_unique<KelGPUContext>();
        mGPUContext->uiScale = mZoom.load();
        mBackgroundsDirty = true;
    });
}

void KelAudioProcessorEditor::openGLContextClosing()
{
    runAtCallbackBoundary([this] {
        const std::lock_guard<std::mutex> frameLock(mFrameLock);
        releaseRenderResources();
        mDisplayPanel->openGLContextClosing();
    });
}

void KelAudioProcessorEditor::releaseRenderResources()
{
    mPaneBackgroundImage = {};
    mBackgroundSize[0] = mBackgroundSize[1] = 0;
    mBackgroundScale = 0.0f;
    if (mGPUContext != nullptr)
        mGPUContext->releaseGLObjects();
    mWindowFrame.forget();
}

void KelAudioProcessorEditor::showHostTransport(double position, double tempo)
{
    mDisplayPanel->setHostTransport(position, tempo);
}

void KelAudioProcessorEditor::hostPlayingChanged(bool playing)
{
    if (playing)
        mDisplayPanel->forceFullRefresh();
}

void KelAudioProcessorEditor::resetDisplay() { mDisplayPanel->resetDisplay(); }

void KelAudioProcessorEditor::renderOpenGL()
{
    bool anotherWanted = false;
    runAtCallbackBoundary([&] { anotherWanted = renderFrame(); });
    // The framework swaps after every render callback, whatever it drew.
    mFramePacing.framePresented(anotherWanted);
}

bool KelAudioProcessorEditor::focusRingOutdated() const
{
    const auto target = std::atomic_load(&mFocusRing->currentData);
    return !sameOutline(mFocusRing->painter->data, target != nullptr ? *target : KelFocusRing::Data{});
}

bool KelAudioProcessorEditor::renderFrame()
{
    const auto frameStart = std::chrono::steady_clock::now();
    CPUUsage& load = *mRenderLoad;
    if (load.enabled.load())
    {
        if (load.load.load() == -1.0f)
            load.count = 0;
        load.startTime = frameStart;
        load.measuring = true;
    }

    // Held through everything the timer looks at between frames.
    std::unique_lock<std::mutex> frameLock(mFrameLock);
    mProcessor->mRenderRing.drain(this);
    handDisplayItsSetUp();
    mDisplayPanel->deliverMeterData();
    // A display still to be made from the stand-in set-up needs more frames.
    bool anotherWanted = !mDisplayPanel->hasDisplay();

    if (mRenderState.load() != rendering)
    {
        juce::Component* target = mGLContext.getTargetComponent();
        const bool usable = juce::OpenGLContext::getCurrentContext() == &mGLContext && target != nullptr
                            && target->getCachedComponentImage() != nullptr && mGLContext.isActive()
                            && glVersionSupportsCompositor(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
        if (!usable)
        {
            mRenderState = renderFailed;
            return false;
        }
    }
    if (mGPUContext == nullptr)
        return false;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    const auto renderScale = float(mGLContext.getRenderingScale());
    mGPUContext->renderScale = renderScale;
    mGPUContext->uiScale = mZoom.load();
    mGPUContext->quad->scale = mZoom.load() * renderScale;

    // The pane image is painted with the framework's renderer, which binds its
    // own framebuffers, so it is done before the window target is bound.
    if (!mPaneBackgroundImage.isValid() || juce::OpenGLImageType::getFrameBufferFrom(mPaneBackgroundImage) == nullptr)
        mBackgroundsDirty = true;
    bool backgroundPainted = false;
    if (mBackgroundsDirty.exchange(false) || width != mBackgroundSize[0] || height != mBackgroundSize[1]
        || renderScale != mBackgroundScale)
    {
        paintPaneBackgrounds(width, height, renderScale);
        backgroundPainted = true;
    }
    if (mRenderState.load() == renderFailed)
        return false;

    const size_t stackDepth = mGPUContext->targets.size();
    KelRenderTarget window = KelRenderTarget::window(float(width), float(height));
    try
    {
        mGPUContext->pushRenderTarget(&window);
        const bool drawDisplay = mRenderState.load() == rendering && !mModalViewer->showing.load();
        const KelLayerSnapshot* snapshot = mLayerBuffers.take();
        if (snapshot == nullptr)
        {
            glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            mGPUContext->popRenderTarget();
            return anotherWanted;
        }
        if (drawDisplay)
        {
            mDisplayPanel->prepareFrame(mGLContext, mZoom.load());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width, height);
        }

        {
            const ScopedWindowQuadRecording recording(mWindowFrame.beginFrame());
            if (drawDisplay)
            {
                // Over the pane picture, which the retained frame draws first.
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                mDisplayPanel->compositeFrame();
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, width, height);
                anotherWanted = anotherWanted || mDisplayPanel->wantsFrame();
            }

            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

            KelFocusRingParent::Painter& ring = *mFocusRing->painter;
            const auto target = std::atomic_load(&mFocusRing->currentData);
            const KelFocusRing::Data shown = target != nullptr && target == snapshot->focusData
                                                 ? *target
                                                 : KelFocusRing::Data{};
            if (!sameOutline(ring.data, shown))
            {
                ring.data = shown;
                mFocusRing->scaffold->markDirty();
            }
            frameLock.unlock();

            drawLayerSnapshot(*snapshot, *mGPUContext);
        }
        for (const auto& node : snapshot->nodes)
            anotherWanted = anotherWanted || (node.scaffold && subtreeSettling(*node.scaffold));

        mWindowFrame.present(*mGPUContext, width, height, backgroundPainted, [this, width, height] {
            auto* frameBuffer = juce::OpenGLImageType::getFrameBufferFrom(mPaneBackgroundImage);
            if (frameBuffer == nullptr || frameBuffer->getTextureID() == 0)
                return;
            const GLStateGuard restore({GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                                        GL_ELEMENT_ARRAY_BUFFER_BINDING});
            glBindTexture(GL_TEXTURE_2D, frameBuffer->getTextureID());
            const juce::Rectangle<int> area(0, 0, width, height);
            mGLContext.copyTexture(area, area, width, height, false);
            glBindTexture(GL_TEXTURE_2D, 0);
        });
        mGPUContext->popRenderTarget();
    }
    catch (...)
    {
        glDisable(GL_SCISSOR_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        while (mGPUContext->targets.size() > stackDepth)
            mGPUContext->popRenderTarget();
        throw;
    }
    mRenderState = rendering;

    if (load.measuring)
    {
        load.measuring = false;
        const std::chrono::duration<double, std::milli> frameTime = std::chrono::steady_clock::now() - load.startTime;
        load.add(frameTime.count() * 6.0);
    }
    return anotherWanted;
}

void KelAudioProcessorEditor::handDisplayItsSetUp()
{
    const auto [record, fresh] = mProcessor->mRenderParams.fetch();
    if (record != nullptr && (fresh || !mDisplayDataReceived))
    {
        mDisplayDataReceived = true;
        mDisplayPanel->setHostConfig(*record);
    }
    if (mDisplayPanel->hasDisplay())
    {
        mFramesWithoutDisplay = 0;
        return;
    }
    // A host that never starts audio still gets a display, from the seventh frame on.
    if (++mFramesWithoutDisplay > 6)
    {
        KelAudioProcessor::AudioParamsForUI standIn;
        standIn.innerBlockSize = standIn.hostBlockSize = 256;
        standIn.innerSampleRate = standIn.hostSampleRate = 48000.0;
        standIn.numInputChannels = standIn.numOutputChannels = 2;
        standIn.latencySamples = 0;
        standIn.inputLayout = standIn.outputLayout = 1;
        mDisplayPanel->setHostConfig(standIn);
    }
}

void KelAudioProcessorEditor::paintPaneBackgrounds(int width, int height, float renderScale)
{
    mBackgroundSize[0] = width;
    mBackgroundSize[1] = height;
    mBackgroundScale = renderScale;
    // The display keeps its canvases at the scale of its last forced frame:
    // without this a new window size left it drawing at the old one, where the
    // layers hide it.
    mDisplayPanel->forceNextFrame();
    if (mPaneBackgroundImage.isValid() && mPaneBackgroundImage.getWidth() == width
        && mPaneBackgroundImage.getHeight() == height)
        mPaneBackgroundImage.clear(mPaneBackgroundImage.getBounds());
    else
        mPaneBackgroundImage = juce::Image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true,
                                           juce::OpenGLImageType());
    if (juce::OpenGLImageType::getFrameBufferFrom(mPaneBackgroundImage) == nullptr)
    {
        mRenderState = renderFailed;
        return;
    }
    const GLStateGuard restore({GL_TEXTURE_BINDING_2D, GL_VERTEX_ARRAY_BINDING, GL_ARRAY_BUFFER_BINDING,
                                GL_ELEMENT_ARRAY_BUFFER_BINDING, GL_FRAMEBUFFER_BINDING});
    const float scale = mZoom.load() * renderScale;
    // Closing aborts a waiting request; no new one starts once it has begun.
    const bool painted = !mClosing.load()
                         && renderComponentToFrameBuffer(mPaneBackgrounds, mPaneBackgroundImage, scale, mMessageLock);
    // Without the lock the panes wait for the next frame.
    if (!painted)
        mBackgroundsDirty = true;
}
