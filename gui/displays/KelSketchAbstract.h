#pragma once
// The base of a product display: a scene of elements advanced once per frame
// of the editor's render thread (each frame counts as 1/60 s), the mirrored
// parameter values its elements read, mouse routing to the topmost element
// under the press with the host-gesture edges it implies, and keyboard focus
// on one element at a time, whose arrow keys go to the controls of the
// parameters the element stands for. Its elements draw onto canvases of their
// own, which it composites into the editor's render target (SketchCompositing.cpp).
//
// Threads: frame work (updateParameterValues, renderFrame, advanceTransition,
// compositeLayers) on the render thread without a lock of its own (wantsFrame
// also elsewhere while the editor keeps frames out), GPU work with the
// editor's GL context current; input (routeMouse, keys) on the message thread
// under the display panel's recursive mutex. The parameter pairs are the only
// values another thread writes during a frame. The scene owns its elements
// through shared pointers and its compositor and Skia contexts; the control
// lookup returns controls the editor owns.

#include "KelGPUContext.h"
#include "KelRenderTarget.h"
#include "KelSignals.h"
#include "MRVSketch.h"
#include "ParameterMirror.h"
#include "SketchControlTarget.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct SketchConfig
{
    int32_t width = 722;
    int32_t height = 404;
    bool useGPU = true;
};

class KelSketchAbstract : public KelSignals::Trackable
{
public:
    static constexpr float frameSeconds = 1.0f / 60.0f;

    explicit KelSketchAbstract(SketchConfig sketchConfig);
    ~KelSketchAbstract() override;

    virtual void update(float seconds);
    virtual void postUpdate(float seconds);
    virtual void setHostTransport(double position, double tempo);
    virtual void tempoChanged(double beatsPerMinute);
    virtual bool isKeyTarget() const { return focusedElement != -1; }
    virtual bool keyDown(const SketchKey& key, SketchKeyOrigin* origin);
    virtual bool keyUp(const SketchKey& key);
    virtual bool isInterestedInFiles(const std::vector<std::string>& paths);
    virtual void filesDropped(const std::vector<std::string>& paths, int x, int y, std::vector<ParameterChange>& changes);
    virtual void resetElements();
    virtual void darkModeChanged();
    virtual void advancedPaneChanged();

    // Appends and keeps the list sorted by draw order (equal orders keep insertion order).
    void addElement(std::shared_ptr<MRVSketch> element);

    // One frame's parameter update (before the frame): consumes the editor's pairs.
    void updateParameterValues(bool newValues, ParameterPairs& pairs);
    // One frame of element work: tick, update, the drawn set, advance, post-update,
    // under the denormal guard. With glScale > 0 (the GL context's rendering
    // scale times the window scale; the editor's GL context current) a forced
    // frame also prepares the GPU contexts and every frame the missing canvases.
    void renderFrame(bool force, float glScale = 0);
    // Redraws the elements that ask for it within their time budget and
    // composites every drawn element whose order lies in [minimumOrder,
    // maximumOrder] into the target (null: the window's framebuffer at the
    // current viewport). An element whose drawing throws or whose canvas
    // cannot be allocated is left out for the rest of the scene's life.
    void compositeLayers(KelRenderTarget* target, int minimumOrder, int maximumOrder);
    // Redraws one element onto its canvas (raster mode: and uploads it), unless
    // its smoothed drawing time is over a quarter of a 60 Hz frame.
    void drawLayer(SkiaCanvasWithBackingTexture& canvasRecord, MRVSketch& element, bool redrawEverything);
    // The GL context closes or the scene is replaced: frees every GPU object.
    void releaseGPUResources();
    // After the frame composited: one step of the value transition.
    void advanceTransition() { mirror.transition.advance(); }
    // Whether a frame now would show anything new: the value transition runs,
    // or an element drawn in the last frame moves or has something to redraw.
    // Render thread, or another thread while no frame runs.
    bool wantsFrame();
    // In place of a frame nobody needs to see: each drawn element takes its
    // unseen step (MRVSketch::stepUnseen). Only while no frame runs and
    // wantsFrame is false.
    void stepUnseen();

    // Element id → (parameter index → active): an element none of whose parameters is active is dimmed.
    void applyParameterActivity(const std::map<int, std::map<int, bool>>& activity);

    // Mouse kinds of SketchMouseKind; positions in display layout units. Returns
    // the element's answer for a press, true for other delivered kinds and false without a hit.
    bool routeMouse(int kind, const SketchMouseEvent& event, std::vector<ParameterChange>& changes,
                    std::vector<GestureEvent>& gestures);
    // Ends every gesture mouse input began and has not ended (the display is going away).
    void endOpenGestures(std::vector<GestureEvent>& gestures);

    // Whether an element is drawn and hit now (advanced-pane elements only while the pane is open).
    bool isInCurrentPane(const MRVSketch& element) const;

    SketchConfig config;
    bool useGPU;
    std::vector<std::shared_ptr<MRVSketch>> elements;
    std::vector<std::shared_ptr<MRVSketch>> drawList;
    std::set<int> failedElements;
    bool advancedPaneOpen = false;
    int32_t capturedElement = 0;
    bool hasCapture = false;
    int32_t focusedParameter = -1;
    int32_t focusedElement = -1;
    bool doubleClickKeyEntry = false;
    std::map<int, std::vector<int>> heldKeys;
    std::function<SketchControlTarget*(unsigned)> controlLookup;
    std::vector<int> gestureParameters;
    ParameterMirror mirror;
    const std::vector<ParameterView>& parameterViews = mirror.parameterViews;
    const std::vector<ParameterView>& smoothedParameterViews = mirror.smoothedParameterViews;
    KelSignals::Signal<void()> settledSignal;
    float layerScale = 0;
    std::unique_ptr<KelGPUContext> gpuContext;
    sk_sp<GrDirectContext> grContext;
    std::chrono::steady_clock::time_point lastTick{};
    bool fullRedraw = true;
    // Releases every key the scene's key handler holds (a press starts a new gesture).
    std::function<void()> releaseAllKeys;

private:
    void deliver(int index, int kind, const SketchMouseEvent& event, std::vector<ParameterChange>& changes,
                 bool& handled);
    bool moveFocus(int elementIndex, bool forward);
    bool handleArrowKeys(int elementIndex, const SketchKey& key);
    void leaveOut(MRVSketch& element, bool force);
    void drawIn(const std::shared_ptr<MRVSketch>& element);
    void prepareContexts(float scale);
    void prepareCanvas(MRVSketch& element);
};
