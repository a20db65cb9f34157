#pragma once
// The push button of the editor window: a fixed number of states, each with
// its own content (a value-text block, a drawing or a paragraph) and opacity.
// A click moves to the next state (when the button cycles), flashes and emits
// clicked; Command-click and Option-click emit their own signals instead. The
// background (circle, rounded rectangle, rectangle or check box) blends from
// its off to its on colours as the button leaves state 0; the content can
// pulse while an owner keeps the pulse animation running.
//
// Threads: input, setters and refresh on the message thread. The painter runs
// on the render thread and reads the painter data through the data mover and
// the shown content through an atomic shared pointer.
// Ownership: the owner holds the button; the button shares its contents with
// the painter; the Scaffold holds the painter.

#include "ControlAnimation.h"
#include "ControlValueText.h"
#include "KelComponent.h"
#include "KelTooltipClient.h"

#include <KeDrawingData.h>
#include <KelParagraph.h>
#include <KelSignals.h>
#include <MRVDataMover.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace juce
{
class KelTextButton : public KelComponent, public KelTooltipClient, public KelSignals::Trackable
{
public:
    // One state's content; the first one present is drawn.
    struct ButtonData
    {
        std::unique_ptr<ControlTextBlock> textBlock;
        std::unique_ptr<KeDrawingData::Drawing> drawing;
        std::unique_ptr<KelParagraph> paragraph;
    };

    class Painter : public PainterBase
    {
    public:
        struct Data
        {
            float stateOpacity = 1;
            float pulseOpacity = 1;
            bool outline = false;
            bool dropShadow = false;
            bool selected = false;
            int32_t backgroundKind = 0; // 0 circle, 1 rounded rectangle, 3 rectangle, other check box
            bool hovered = false;
            float pressGrowth = 0;
            float contentOffset[2] = {0, 0};
            int32_t size[2] = {0, 0}; // the button's whole-unit size, set by resized
        };

        Painter();
        void paint(SkCanvas* canvas) override;

        ControlAnimation& flash() { return static_cast<ControlAnimation&>(*animations[0]); }
        ControlAnimation& pulse() { return static_cast<ControlAnimation&>(*animations[1]); }

        MRVDataMover<Data> data;
        std::atomic<std::shared_ptr<ButtonData>> content;

    private:
        void paintBackground(SkCanvas* canvas, const Data& d, float w, float h, float eased);
        void paintContent(SkCanvas* canvas, const Data& d, float w, float h, float bump);

        float mLastAmount = 0;
        Data mData;
    };

    // Colour slots: off background and outline, on background and outline, hover overlays.
    enum ColourSlot
    {
        backgroundOff = 0,
        outlineOff = 1,
        backgroundOn = 2,
        outlineOn = 3,
        backgroundHover = 4,
        outlineHover = 5
    };

    KelTextButton(int id, unsigned stateCount);

    // One content with the text for every state.
    void setText(const std::string& text, const KelTextStyle& style, bool flash);
    // The text of one state; ignored for a state past the last.
    void setButtonData(unsigned state, const std::string& text, const KelTextStyle& style, bool flash);
    void setStateData(unsigned state, std::shared_ptr<ButtonData> content, bool flash);
    // Shows a state; ignored for a state past the last.
    void setSelectedIndex(unsigned state, bool flash);
    // State 0 ignores clicks from now on.
    void makeFirstStateInactive();

    // Painter settings, pushed at once.
    void setOutline(bool outline);
    void setDropShadow(bool dropShadow);
    void setBackgroundKind(int32_t kind);
    void setContentOffset(float x, float y);

    void mouseEnter(const MouseEvent& event) override;
    void mouseExit(const MouseEvent& event) override;
    void mouseDown(const MouseEvent& event) override;
    bool keyPressed(const KeyPress& key) override;
    void focusGained(FocusChangeType) override { mDirty = true; }
    void focusLost(FocusChangeType) override { mDirty = true; }
    void resized() override;
    void resetHover() override;
    bool refresh(bool force) override;

    int id() const { return mId; }
    int state() const { return mState; }
    unsigned stateCount() const { return mStateCount; }
    const std::shared_ptr<ButtonData>& stateData(unsigned state) const { return mStateData.at(state); }
    Painter& painter() { return *mPainter; }

    KelSignals::Signal<void(unsigned, unsigned)> clicked;
    KelSignals::Signal<void(unsigned)> optionClicked;
    KelSignals::Signal<void(unsigned)> commandClicked;
    KelSignals::Signal<void(unsigned)> pulseFinished;

    bool cycles = true;
    bool handCursor = false;
    bool tooltipsEnabled = true;

private:
    static std::shared_ptr<ButtonData> textContent(const std::string& text, const KelTextStyle& style);
    void clickAdvance();
    void emitPulseFinished() { pulseFinished.emit(unsigned(mId)); }

    const int mId;
    const unsigned mStateCount;
    const std::shared_ptr<Painter> mPainter;
    bool mDirty = true;
    std::vector<int32_t> mInactiveStates;
    int mState = 0;
    std::vector<std::shared_ptr<ButtonData>> mStateData;
    std::vector<float> mStateOpacity;
    float mPulseOpacity = 1; // the pulse opacity last pushed to the painter
};

// Two two-state buttons side by side (ids 0 and 1) for the preset dialogs' forms.
class KelTextButtonRow : public KelMetaComponent
{
public:
    static constexpr int buttonWidth = 80, buttonHeight = 24, gap = 6, topMargin = 8;

    KelTextButtonRow();

    std::vector<std::shared_ptr<KelTextButton>> buttons;
};
} // namespace juce

using juce::KelTextButton;
using juce::KelTextButtonRow;
