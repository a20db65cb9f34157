#pragma once
// The parameter object the host automates, one per row of the parameter table.
// The plain value lives in atomics, so the host, the audio thread and the GUI
// read and write it without locks; every stored value is snapped to the
// parameter's resolution. Gestures are counted per source so that the host
// sees one gesture while mouse, keyboard and programmatic changes overlap.

#include "AtomicFloatPair.h"
#include "KelAudioParameterUI.h"
#include "KelMetaParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <map>
#include <unordered_set>
#include <vector>

namespace juce
{
class KelAudioParameter : public AudioProcessorParameterWithID, public KelAudioParameterUI, public KelMetaParameter
{
public:
    // Gesture sources.
    enum GestureSource
    {
        pointerGesture = 0,      // press, drag, wheel on controls and displays
        keyboardGesture = 1,     // arrow keys, increments
        programmaticGesture = 2, // single changes: setValueWithGesture, dropped files, MIDI
    };

    // parameterID holds the parameter index in decimal ("0" .. "23"); any other
    // ID throws std::out_of_range "array::at". defaultPlain is the default in
    // the parameter's units.
    KelAudioParameter(const ParameterID& parameterID, const String& name, float defaultPlain);

    // The parameter at an explicit index under another ID, for plug-in formats
    // that cannot carry the decimal IDs. An index outside 0..23 throws
    // std::out_of_range "array::at".
    KelAudioParameter(const ParameterID& parameterID, const String& name, float defaultPlain, int index);

    // juce::AudioProcessorParameter
    float getValue() const override;
    void setValue(float normalised) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    String getText(float normalised, int maximumLength) const override;
    float getValueForText(const String& text) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    // KelAudioParameterUI
    bool takeChangedValue(float& current, float& previous) override;

    // KelMetaParameter
    void updateLinks(int leaderIndex) override;
    void setValueWithGesture(float normalised, bool notifyHost) override;

    void beginGesture(int source);
    void endGesture(int source);

    // Whether the plain value v is allowed: inside the range, not a disallowed
    // integer and not currently excluded.
    bool isValueAllowed(float plain) const;

    // mode 0: snapped plain value, 1: the value itself, other: normalised value.
    // Cached per mode: repeated calls for one input are a load and a compare.
    float convertValue(int mode, float value) const;
    static constexpr int snapMode = 0, identityMode = 1, normalisedMode = 2;

    // convertValue's conversions by name: the plain value snapped to what the
    // parameter allows, and the normalised value of a plain one.
    float snappedPlain(float plain) const { return convertValue(snapMode, plain); }
    float normalisedFromPlain(float plain) const { return convertValue(normalisedMode, plain); }

    // The value text with its unit in a display language (no snapping).
    String getTextWithUnit(int language, float plain) const;

    std::atomic<bool> mChanged{false};
    std::map<int, int> mGestureCounts{{0, 0}, {1, 0}, {2, 0}};
    std::atomic<bool> mHostNotifyPending{false};
    const int mIndex;
    const int mNumSteps;
    std::vector<bool> mDisallowedInts;
    bool mHasDisallowedInts;
    std::atomic<float> mDefault;                  // replaced on the message thread when the default preset changes
    std::unordered_set<float> mExcludedValues;    // rewritten only while the host does not process audio
    const bool mAutomatable;
    std::atomic<bool> mEditable{true};            // false: the channel layout fixes the value
    std::atomic<bool> mLayoutLocked{false};
    std::atomic<float> mPlainValue;               // always snapped
    std::atomic<float> mPlainForProcessor;        // value before the latest change, for the audio thread
    std::atomic<float> mPlainForUI;               // value before the latest change, for the editor
    mutable AtomicFloatPair mSnapCache;
    mutable AtomicFloatPair mIdentityCache;
    mutable AtomicFloatPair mNormalisedCache;

private:
    // Snaps and stores the value without notification or follower propagation.
    // Returns the plain value it replaced.
    float storeValue(float normalised);
    int openGestures() const;
    bool isDisallowedInteger(float plain) const;
};

// Ends a gesture when it goes out of scope, unless end() already did.
class ParameterGestureGuard
{
public:
    ParameterGestureGuard(KelAudioParameter& parameter, int source) : mParameter(&parameter), mSource(source) {}
    ~ParameterGestureGuard() { end(); }
    ParameterGestureGuard(const ParameterGestureGuard&) = delete;
    ParameterGestureGuard& operator=(const ParameterGestureGuard&) = delete;

    void end()
    {
        if (mParameter != nullptr)
            std::exchange(mParameter, nullptr)->endGesture(mSource);
    }

private:
    KelAudioParameter* mParameter;
    int mSource;
};
} // namespace juce
