#pragma once
// Two parameters edited on one horizontal axis: two slider handles, the first
// just above the centre line and the second just below it, with a translucent
// band between the thumbs. A press on the band reaches both handles, so
// dragging it moves both values together; the arrow keys step both at once.
// Not a parameter control itself: a plain component that owns its handles,
// draws the band and hands keys to them.
//
// Threads: input, layout and refresh on the message thread; the painter on
// the render thread, which receives its data through a data mover.
// Ownership: the range control owns its handles and shares its painter with
// its component's Scaffold; the painter loads the first parameter's
// background and labels from the drawing document itself.

#include "KelComponent.h"
#include "KelFocusRing.h"
#include "KelKeyHandler.h"
#include "KelSlider.h"

#include <KeDrawingData.h>
#include <KelSignals.h>
#include <MRVDataMover.h>

#include <atomic>
#include <memory>

namespace juce
{
class KelRangeControl : public KelComponent, public KelFocusRing, public KelSignals::Trackable, public KelKeyHandler
{
public:
    class Painter : public PainterBase
    {
    public:
        struct Data
        {
            float firstCentre[2] = {0, 0};
            float secondCentre[2] = {0, 0};
            float band[4] = {0, 0, 0, 0}; // left, top, right, bottom
            uint32_t colour = 0;          // opaque accent of the first handle
        };

        // parameterIndex: the first handle's, whose background and labels lie under the band.
        explicit Painter(int parameterIndex) : mParameterIndex(parameterIndex) {}
        void paint(SkCanvas* canvas) override;

        MRVDataMover<Data> data;

    private:
        const int mParameterIndex;
        bool mDrawingsLoaded = false;
        KeDrawingData::Drawing mBackground, mLabels;
    };

    // Moves the focus between the two handles while the range control has it.
    class KelKeyboardFocusTraverser : public KeyboardFocusTraverser
    {
    public:
        KelKeyboardFocusTraverser(KelSlider& first, KelSlider& second) : mFirst(first), mSecond(second) {}
        Component* getDefaultComponent(Component*) override { return usable(mFirst); }
        Component* getNextComponent(Component*) override { return usable(mSecond); }
        Component* getPreviousComponent(Component*) override { return usable(mFirst); }

    private:
        static Component* usable(KelSlider& handle);
        KelSlider& mFirst;
        KelSlider& mSecond;
    };

    // An index above 23 throws std::out_of_range "array::at".
    KelRangeControl(KelAudioParameter* firstParameter, unsigned firstIndex, KelAudioParameter* secondParameter,
                    unsigned secondIndex);
    ~KelRangeControl() override;

    void mouseDown(const MouseEvent&) override;
    void mouseUp(const MouseEvent&) override;
    std::unique_ptr<ComponentTraverser> createKeyboardFocusTraverser() override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    bool refresh(bool force) override;
    bool keyDown(const HeldKey& key) override;
    bool keyUp(const HeldKey& key) override;

    KelSlider& firstHandle() { return *mFirst; }
    KelSlider& secondHandle() { return *mSecond; }
    Painter& painter() { return *mPainter; }
    bool isPressed() const { return mPressed.load(); }

private:
    void markDirty() { mDirty = true; }
    void updateClickInterception();
    void giveFocusToEditor();

    std::shared_ptr<KelSlider> mFirst;
    std::shared_ptr<KelSlider> mSecond;
    std::shared_ptr<Painter> mPainter;
    std::atomic<bool> mPressed{false};
    std::atomic<bool> mDirty{false};
};
} // namespace juce

using juce::KelRangeControl;
