#pragma once
// What every parameter control draws in common: its background and label
// drawings from the drawing document in the current language and theme, the
// hover markers, the lock ticks around the value area, the disabled fade and
// the tap flash; then the control kind draws its own part in paintControl.
//
// Threads: the control writes the staging data and pushes it on the message
// thread; paint runs on the render thread and reads only the pushed data, the
// constant traits and its own caches. The animation records and the content
// flag are atomics shared by both. Owned jointly by the control and its
// component's Scaffold.

#include "ControlAnimation.h"
#include "ControlTraits.h"
#include "ControlValueText.h"
#include "KeDrawingData.h"
#include "KelSkiaComponent.h"
#include "MRVDataMover.h"

#include "core/SkPath.h"

#include <atomic>
#include <memory>

class SkCanvas;

class KelControlPainter : public juce::KelSkiaComponent::PainterBase
{
public:
    // The animations every control has; kinds may use `kindAnimation`.
    enum AnimationIndex : size_t
    {
        valueAnimation = 0,
        disabledAnimation = 1,
        commitAnimation = 2,
        accentAnimation = 3,
        kindAnimation = 4,
        hoverAnimation = 5,
        tapAnimation = 6,
        animationCount = 7,
    };

    struct Data
    {
        int32_t language = 12;  // none yet
        int32_t theme = 2;      // none yet
        bool hoverMarkers = true;
        float value = 0;
        float fade = 0;         // disabled amount 0 … 1
        bool locked = false;
        bool hovered = false;
        bool accentHidden = false;
        bool lockAllowed = false;
        std::shared_ptr<ControlTextData> text; // empty until a kind builds it
    };

    KelControlPainter(const ControlTraits& traits, float normalisedValue);

    void paint(SkCanvas* canvas) override;
    // The kind's own drawing; nothing here.
    virtual void paintControl(SkCanvas*, const Data&) {}

    ControlAnimation& animation(size_t index) { return static_cast<ControlAnimation&>(*animations.at(index)); }

    // Message thread: the working copy and its publication.
    Data staging;
    void push() { mMover.write() = staging; }

    std::atomic<bool> contentChanged{false};

    // The lock ticks in control coordinates (built once).
    const SkPath& lockPattern();

protected:
    const ControlTraits mTraits;
    Data mData;          // render thread: the data of the last paint

private:
    void updateDrawings(const Data& data);

    MRVDataMover<Data> mMover;
    float mHoverAmount = 0;
    int32_t mCachedLanguage = 12, mCachedTheme = 2;
    bool mCachedHoverMarkers = true, mDrawingsLoaded = false;
    std::shared_ptr<KeDrawingData> mDrawingData;
    KeDrawingData::Drawing mBackground, mLabels;
    bool mLockPatternBuilt = false;
    SkPath mLockPattern;
};
