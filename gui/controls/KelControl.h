#pragma once
// The base of every parameter control: mirrors its parameter's value,
// enablement and lock into the painter; turns presses, drags, the wheel,
// double-clicks, modifier clicks, arrow keys and typed values into parameter
// changes, each user action inside exactly one host gesture; shows the
// parameter's name as a tooltip over the value area. Control kinds (slider,
// toggle, choices, numbers) derive from it and specialise drag, keys and
// drawing through the virtual operations below.
//
// Threads: message thread only (JUCE callbacks and the editor's timer). The
// painter reads its data on the render thread through its data mover; the
// flags the editor or the painter read while this side writes are atomics.
// Ownership: the parameter belongs to the processor and outlives the control;
// the control shares its painter with its component's Scaffold.

#include "ControlSettings.h"
#include "ControlTraits.h"
#include "KelComponent.h"
#include "KelControlPainter.h"
#include "KelFocusRing.h"
#include "KelKeyHandler.h"
#include "KelLookAndFeel.h"
#include "KelTooltipClient.h"
#include "MRVChecked.h"

#include <KelAudioParameter.h>
#include <KelSignals.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// How a control kind uses the base.
struct KelControlOptions
{
    EntryMode entryMode = EntryMode::none;
    bool wrapAround = false;     // stepping past one range end continues at the other
    bool gestureOnPress = false; // one pointer gesture spans the press, from its first value to the release
    bool invertWheel = false;
    bool swallowKeyRepeats = false; // an auto-repeated key is consumed without a step
};

struct KelControlTapOptions
{
    bool enabled = false;
    bool onClick = false;
};

// What the controls dragged along a track (slider, number control) share: typed
// entry by the parameter's kind, one gesture per press, key repeats consumed
// where the parameter taps. Any thread; reads the parameter table.
KelControlOptions draggedValueOptions(unsigned index);

// A parameter's tap rule: it taps when its tap scale is set, and a click taps
// for every control kind but 0. Any thread; reads the parameter table.
KelControlTapOptions tapOptionsFor(unsigned index);

class KelControl : public juce::KelComponent, public KelFocusRing, public KelTooltipClient, public KelKeyHandler
{
public:
    using Painter = KelControlPainter;
    // What the look and feel answers a control (its colour).
    using LookAndFeelMethods = KelControlLookAndFeelMethods;

    using Options = KelControlOptions;
    using TapOptions = KelControlTapOptions;

    struct TapState
    {
        double maxInterval = 5; // s
        bool started = false;
        double smoothedInterval = 0;
        bool hasSmoothed = false;
        double firstTapTime = 0;
        double lastTapTime = 0;
        int source = 0; // 1 keyboard, 2 mouse
    };

    enum class ABAction
    {
        switchSlots = 0,
        copyToOther = 1,
    };

    // An index outside 0 … 23 throws std::out_of_range "array::at".
    KelControl(juce::KelAudioParameter* parameter, unsigned index, Options options, TapOptions tapOptions = {});
    // A control whose traits differ from its parameter's table row (the kinds'
    // tests of styles and roles the table leaves unused); traits.index names
    // the parameter.
    KelControl(juce::KelAudioParameter* parameter, const ControlTraits& traits, Options options,
               TapOptions tapOptions = {});
    ~KelControl() override;

    // --- juce::Component and KelComponent
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    // The hover marks and tooltip go, as when the pointer leaves.
    void resetHover() override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override {}
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void setVisible(bool shouldBeVisible) override;
    bool hitTest(int x, int y) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    bool refresh(bool force) override;

    // --- operations the kinds specialise
    bool isKeyTarget(juce::Component* origin) override;
    virtual void updateMouseCursor() {}
    virtual void setLanguage(int32_t language, int32_t theme, bool hoverMarkers);
    bool keyDown(const HeldKey& key) override;
    bool keyUp(const HeldKey& key) override;
    virtual float incrementValue(int modifiers);
    virtual float decrementValue(int modifiers);
    virtual bool isValueAllowed(StepClass, float /*current*/, float /*candidate*/) { return true; }
    virtual void updatePainterData() {}
    virtual void valueChanged() {}
    virtual void arrowKeyDown(const HeldKey& key);
    virtual void typedTextChanged(const juce::String&) {}
    virtual bool containsValuePoint(juce::Point<float> point) const;
    virtual float applyDragDelta(StepClass stepClass, float startValue, juce::Point<float> delta);

    // --- called by the editor
    bool setNormalisedValue(float value);
    void setLocked(bool locked);
    void setAccentHidden(bool hidden);
    void updateParameterState();
    void updateDisabledState();

    // --- shared by the kinds
    bool rebaseDrag(int modifiers, bool dragActive, juce::Point<int> rebasePoint);
    bool handleModifierClick(int modifiers);
    void registerTap(int source, int64_t timeMs);
    bool typeCharacter(juce::juce_wchar c);
    bool eraseLastCharacter();
    bool commitTypedEntry();
    void cancelTypedEntry();
    void setTypedText(const juce::String& text);
    const juce::String& typedText() const { return mTypedText; }

    // --- value text
    // Builds the text of the typed entry or the shown value, publishes it in
    // the painter data and returns the first block's bounds.
    juce::Rectangle<float> updateValueText();
    void buildValueBlock(ControlTextBlock& block, const ValueTextRequest& request);

    // --- value steps
    float getPlainValue() const;
    float nextValueUp(StepClass stepClass, float plain) const;
    float nextValueDown(StepClass stepClass, float plain) const;
    void setPlainValue(bool refreshAfter, float plain);
    float getDefaultNormalised() const;
    StepClass stepClassFor(int modifiers) const;

    unsigned parameterIndex() const { return mParameterIndex; }
    const ControlTraits& traits() const { return mTraits; }
    const Options& options() const { return mOptions; }
    Painter& painter() { return *mPainter; }
    bool isDisabled() const { return mDisabled.load(); }
    float shownValue() const { return mValue.load(); }

    KelSignals::Signal<void(bool)> popupStateChanged;
    KelSignals::Signal<void(ABAction)> abActionRequested;

    // --- the editor's settings for the control (message thread; the atomics
    // are read by the painter on the render thread)
    // Whether parameter index's value switches this control off; true when
    // that changed.
    bool setSwitchedOff(unsigned index, bool off) { return mSwitchedOff.at(index).exchange(off) != off; }
    // Whether a controlling parameter's control is enabled; true when that changed.
    bool setControllerEnabled(unsigned controller, bool enabled)
    {
        return mControllers.at(controller).exchange(enabled) != enabled;
    }
    // The window's settings: the control reads the holder's snapshot each
    // time it needs one. Called once, before the control takes input; until
    // then it reads the defaults.
    void useSettings(std::shared_ptr<const ControlSettingsHolder> holder) { mSettings = std::move(holder); }
    std::shared_ptr<const ControlSettings> settings() const;
    bool midiLearnArmed() const { return settings()->midiLearnArmed; }
    // 1: typed entry opens on a double-click only.
    int32_t doubleClickKeyEntry() const { return settings()->doubleClickKeyEntry; }
    // The window's wheel switch, for a control whose traits take the wheel.
    bool wheelEnabled() const { return settings()->wheelEnabled && takesWheel(mTraits); }
    bool tooltipsEnabled() const { return settings()->tooltipsEnabled; }
    // 1: the plain steps are the coarse ones.
    int32_t granularity() const { return settings()->granularity == 1 ? 1 : 0; }
    // The host's tempo, for typed entries in beats.
    double hostTempo() const { return settings()->hostBpm; }
    // The next refresh redraws the control even when its value did not move.
    void requestRefresh() { mNeedsRefresh = true; }
    bool refreshRequested() const { return mNeedsRefresh.load(); }
    bool isPopupOpen() const { return mPopupOpen; }

protected:
    // For a control kind's constructor (message thread): its painter takes the
    // base one's place and keeps the tap flash's timing.
    void replacePainter(std::shared_ptr<Painter> painter);
    // For the end of a control kind's constructor (message thread): cursor,
    // enablement, value and drawing brought up to date for the kind.
    void settleNewKind();

    // Sets the parameter to a normalised value and tells the host; the first
    // value of a press opens the press's gesture (gestureOnPress).
    void setParameterValue(float normalised);
    // Runs change inside one gesture of a source (the press gesture when one
    // spans the press), ending it even when change throws.
    template <class Change>
    void withGesture(int source, Change change);
    void beginGesture(int source) { mParameter->beginGesture(source); }
    void endGesture(int source) { mParameter->endGesture(source); }
    void markTextDirty();
    void moveFocusToEditor();
    // Whether the press started by this event may reset or tap (kinds go on when false).
    bool handlePress(const juce::MouseEvent& event);
    // Message thread: how a slider's, toggle's and number control's press
    // opens: handlePress, the value a drag starts from, then the modifier
    // clicks. True when one of them took the press.
    bool openPress(const juce::MouseEvent& event);
    // The steady clock of the choice entry's commit delay; tests replace it.
    virtual int64_t steadyNowNs() const;
    static constexpr int64_t choiceCommitDelayNs = 250'000'000;

    juce::KelAudioParameter* const mParameter;
    const unsigned mParameterIndex;
    const Options mOptions;
    const TapOptions mTapOptions;
    const ControlTraits mTraits;
    std::shared_ptr<Painter> mPainter;

    bool mMouseIsDown = false;
    bool mPressGestureOpen = false; // with gestureOnPress: this press has set a value
    bool mDragStarted = false;
    MRVChecked<juce::Point<int>> mDragAnchor;
    MRVChecked<float> mDragStartValue;
    MRVChecked<int32_t> mDragModifiers;
    juce::Point<float> mWheelAccumulator;
    int64_t mFocusClickTime = 0;
    int64_t mLastWheelTime = 0;
    int64_t mLastWheelStepTime = 0;
    int64_t mMouseDownTime = 0;
    bool mRequestedVisible = false;
    std::atomic<bool> mDisabled{false};
    std::atomic<float> mValue{0};
    std::atomic<bool> mParameterActive{false};
    juce::String mTypedText;
    bool mAutoCommitPending = false;
    int64_t mLastTypedTimeNs = 0;
    std::unique_ptr<TapState> mTap;
    std::atomic<bool> mTextDirty{false};
    float mValueFitWidth = 0; // ControlTextData::fitWidth of the texts built
    std::atomic<bool> mNeedsRefresh{false};
    bool mPopupOpen = false;

private:
    std::array<std::atomic<bool>, numControlParameters> mSwitchedOff{};
    std::map<unsigned, std::atomic<bool>> mControllers;
    std::shared_ptr<const ControlSettingsHolder> mSettings;
    std::atomic<float> mCaretPhase{0};

    void startAnimation(size_t index) { mPainter->animation(index).start(); }
    void wheelSmooth(int64_t time, juce::Point<float> d, StepClass c, float startValue);
    void wheelNotched(int64_t time, juce::Point<float> d, StepClass c);
    void wheelStep(bool up, int modifiers, int64_t time);
    int mWheelModifiers = 0;
};

template <class Change>
void KelControl::withGesture(int source, Change change)
{
    if (source == juce::KelAudioParameter::pointerGesture && mOptions.gestureOnPress && mMouseIsDown)
    {
        change();
        return;
    }
    mParameter->beginGesture(source);
    juce::ParameterGestureGuard guard(*mParameter, source);
    change();
}

// A control that adds nothing: the background and label drawings of its
// parameter, with the base's tooltip, wheel and double-click reset, and no
// typed entry.
class KelBlankControl : public KelControl
{
public:
    KelBlankControl(juce::KelAudioParameter* parameter, unsigned index);
};

// Keyboard modifiers without the mouse-button bits.
int keyModifiersOf(int modifierFlags);
