#pragma once
// The base of every display element: one rectangle of the product display
// (a level bar, the response thumbnail, the impulse view) with its row of the
// display element table, the settings the panel mirrors into it, its dimmed
// state and its off-screen layers. Each layer keeps its surface between
// frames and is redrawn only when dirty; drawLayers() then composites the
// layers onto the element's canvas, at 40 % opacity while dimmed.
//
// Threads: the render thread (construction, advance, drawing, the mirrored
// settings); wantsFrame and stepUnseen also on the message thread between
// frames, while the editor keeps frames out. Mouse events reach elements on the message thread under
// the panel's lock; an element that takes mouse input keeps what it shares
// with the frame consistent itself. The scene owns elements through shared
// pointers; an element owns its layers and its canvas record.

#include "MRVArray.h"
#include "ProductConstants.h"
#include "SketchInput.h"
#include "SkiaCanvasWithBackingTexture.h"
#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "core/SkSamplingOptions.h"
#include "core/SkSurface.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace juce
{
class Component;
class KeyPress;
} // namespace juce

// Draws a layer's picture onto a canvas with an optional paint and a sampling.
using CanvasDrawFunction = std::function<void(SkCanvas*, SkPaint*, SkSamplingOptions)>;

// The keyboard-focus outline an element asks the focus ring to draw.
struct FocusOutline
{
    uint32_t argb = 0;
    float x = 0, y = 0, width = 0, height = 0;
    float corner = 0;
};

class MRVSketch
{
public:
    struct SkiaDrawLayer
    {
        SkiaDrawLayer();
        // The default drawing functions refer to this layer, so it never moves.
        SkiaDrawLayer(const SkiaDrawLayer&) = delete;
        SkiaDrawLayer& operator=(const SkiaDrawLayer&) = delete;

        // Makes the layer's surface at the target's device size when it has none.
        void ensureSurface(SkCanvas& target);

        uint32_t renderMode = 0; // 2: always a raster surface
        sk_sp<SkSurface> surface;
        MRVArray<char> pixels;
        std::function<void(SkCanvas*)> content;
        int32_t dirty = 0; // 0 up to date, 1 redraw requested, 2 content newly set
        SkSamplingOptions sampling;
        SkPaint paint;
        bool usePaint = false;
        bool meterLayer = false;
        bool hidden = false;
        std::function<void(SkCanvas*, CanvasDrawFunction&)> compositeWith;
        CanvasDrawFunction drawSurface;
    };

    // Throws std::out_of_range "map::at:  key not found" for an id the table lacks.
    explicit MRVSketch(int elementId);
    virtual ~MRVSketch();
    MRVSketch(const MRVSketch&) = delete;
    MRVSketch& operator=(const MRVSketch&) = delete;

    virtual void advance(float seconds);
    virtual void releaseSurfaces();
    virtual FocusOutline getFocusOutline();
    virtual bool mouseEvent(int kind, const SketchMouseEvent& event, std::vector<ParameterChange>& changes);
    virtual void arrowKeyTargets(const SketchKey& key, std::vector<int32_t>& targets);
    virtual std::pair<int32_t, bool> getParameterBinding();
    // A JUCE standard cursor type for the element under the mouse; none keeps the panel's.
    virtual std::optional<int> getMouseCursor();
    virtual void drawLayers(SkCanvas* target, bool force);
    virtual void reset();
    virtual void visibilityChanged();
    virtual void darkModeChanged();
    virtual void setFocusedParameter(int32_t parameter);
    virtual void meteringChanged();
    virtual void setDimmed(bool value);
    virtual bool hitTest(float x, float y);
    // A key from one of the element's sketchControls; whether the element consumed it.
    virtual bool keyPressed(const juce::KeyPress& key, juce::Component* origin);
    virtual bool keyStateChanged(bool isKeyDown, juce::Component* origin);
    virtual void setLayersHidden(bool value);
    // Whether the next frame (of the given length) would draw the element
    // anew: a layer waits to be redrawn (one metering leaves out does not
    // count) or the element must be composited again. An element without a
    // usable canvas draws nothing. Render thread, or the message thread while
    // no frame runs.
    virtual bool wantsFrame(float seconds);
    // Takes one frame's step of the element's own movement when no frame is
    // drawn, only when that step changes nothing drawn (wantsFrame false).
    // Nothing moves in the base. Message thread while no frame runs.
    virtual void stepUnseen(float seconds) {}

    // Gives layer index its drawing code (growing the deque to index + 1) and marks it new.
    void setLayerContent(unsigned index, std::function<void(SkCanvas*)> content);
    // The scene's parameter-activity map: dims the element while none of its parameters is active.
    void setDimmedByParameters(bool value);

    // The area's element: its row's rectangle lies wholly in the sidebar column.
    static bool liesInSidebar(const DisplayElementSpec& row);

    const int32_t id;
    const DisplayElementSpec* spec;
    const bool inSidebar;
    float drawTimeCoefficient = 0.7356422f; // 0.01^(1/15)
    bool redrawAll = false;
    bool recomposite = false;
    int32_t drawOrder = 0;
    int32_t language = 12;
    bool darkMode = false;
    bool meteringEnabled = true;
    bool doubleClickKeyEntry = false;
    int32_t focusedParameter = -1;
    bool shown = false;
    bool dimmedByElement = false;
    bool dimmedByParameters = false;
    bool dimmed = false;
    // The display-drawn controls whose keys this element owns (message thread, under the panel's lock).
    std::vector<std::shared_ptr<juce::Component>> sketchControls;
    std::shared_ptr<SkiaCanvasWithBackingTexture> canvas;
    std::deque<SkiaDrawLayer> layers;
    float drawTimeMs = 0;

protected:
    // Marks one layer for redraw.
    void markDirty(unsigned index)
    {
        if (index < layers.size())
            layers[index].dirty = layers[index].dirty == 0 ? 1 : layers[index].dirty;
    }

private:
    bool layerSkippedForMetering(const SkiaDrawLayer& layer) const { return layer.meterLayer && !meteringEnabled; }
    void updateDimmed();
};

// base^exponent by recursive squaring; exponent 0 gives 1.
constexpr int integerPower(int base, unsigned exponent)
{
    if (exponent == 0)
        return 1;
    const int half = integerPower(base, exponent / 2);
    return exponent % 2 == 0 ? half * half : half * half * base;
}
