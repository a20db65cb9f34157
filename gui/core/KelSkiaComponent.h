#pragma once
// The base of every own GUI element: a juce::Component whose picture is drawn
// by a painter with the 2D layer into a raster layer of its own, which the
// layer compositor uploads and composites. The framework's renderer draws
// nothing for these components.
//
// Threads: the component lives on the message thread. Its Scaffold is shared
// with the render thread, which reaches the painter and the layer state only
// through it (never through the component), so a layer can still be drawn in
// the frame after its component was destroyed. Shared fields are atomic: the
// dirty flag and the painter pointer. Every other Scaffold field has one
// owning thread, named beside it.
//
// Ownership: the component holds its Scaffold by shared pointer, as do the
// compositor's layer nodes and frame copies; the Scaffold holds the painter.

#include "KelScaffoldColours.h"

#include <MRVArray.h>
#include <MRVChecked.h>

#include "core/SkRefCnt.h"
#include "core/SkSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class SkCanvas;
class KelRenderTarget;
class KelTexture;
struct KelLayerNode;

namespace juce
{
class KelSkiaComponent : public Component
{
public:
    struct Scaffold;

    // Draws one component's picture. Subclasses are Foo::Painter or
    // Foo::ControlPainter and read only data handed over to them (a data
    // mover or atomics). Created by the component with std::make_shared and
    // installed with setPainter.
    class PainterBase
    {
    public:
        // The animated values of a control; the controls define the type.
        struct Animation
        {
            virtual ~Animation() = default;
        };

        virtual ~PainterBase() = default;

        // Render thread only: the picture in the component's own coordinates
        // (scale, sub-pixel offset and clip are already applied).
        virtual void paint(SkCanvas* canvas) = 0;

        std::vector<std::unique_ptr<Animation>> animations;
        // The Scaffold of the painted component; it outlives the painter.
        Scaffold* scaffold = nullptr;
    };

    // The per-component render record.
    struct Scaffold
    {
        bool offscreen = false;                  // owner, once after construction
        bool needsComposite = true;              // render thread
        std::atomic<bool> dirty{true};           // any thread; cleared by the render thread
        // Node copies, taken together from the component's layer node by the render thread.
        float alpha = 1.0f;
        bool visible = false;
        int32_t focusState = 0;                  // 0, 1 focused, 2 contains the focus
        Rectangle<int> bounds;
        float position[2] = {0, 0};
        float clip[4] = {0, 0, 0, 0};            // x, y, width, height
        std::vector<KelLayerNode> children;      // the Skia components below, in child order
        // Owned by the render thread, used by the compositor.
        MRVArray<char> pixels;
        sk_sp<SkSurface> surface;
        int32_t lastSize[2] = {0, 0};
        float lastAlpha = 1.0f;
        float lastScale = 1.0f;
        int32_t stillFrames = 0;
        MRVChecked<Point<float>> lastPosition;
        MRVChecked<Rectangle<float>> lastClip;
        MRVChecked<Point<float>> subpixelOffset;
        // Read with load, written with store; the previous painter lives on in
        // any frame still using it.
        std::atomic<std::shared_ptr<PainterBase>> painter;
        // The layer's GL objects; their owning references are in the GPU
        // context's release list (render thread).
        std::weak_ptr<KelTexture> texture;
        std::weak_ptr<KelRenderTarget> renderTarget;

        Scaffold();
        Scaffold(const Scaffold&) = delete;
        Scaffold& operator=(const Scaffold&) = delete;
        // Marks the GL objects for release; the GPU context deletes them at the end of a frame.
        ~Scaffold();

        // Any thread: the picture must be repainted.
        void markDirty() { dirty.exchange(true); }

        // Any thread: the component's colour overrides, then the shared palette.
        KelScaffoldColours colours;
        uint32_t findColour(int id) const { return colours.find(id); }
        void setColour(int id, uint32_t argb) { colours.set(id, argb); }
    };

    KelSkiaComponent();
    ~KelSkiaComponent() override;

    // Message thread: installs (or replaces) the painter and marks the picture dirty.
    void setPainter(std::shared_ptr<PainterBase> painter);

    void visibilityChanged() override;
    void alphaChanged() override;
    // Message thread: the framework calls this on every component of a tree
    // told of a new look and feel (sendLookAndFeelChange: a theme switched
    // while the window is open) and when a colour is set on the component.
    // Painters read the palette as they paint, so the retained picture is
    // marked for drawing again; subclasses that rebuild content in
    // lookAndFeelChanged need not call up for it.
    void colourChanged() override;
    void paint(Graphics&) override {}

    const std::shared_ptr<Scaffold> scaffold;
};
} // namespace juce

using juce::KelSkiaComponent;
