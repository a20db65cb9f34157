#pragma once
// What the editor may reach of its processor: the rings and mailboxes it
// drains, the parameters, the MIDI-learn flags, the undo history, the A/B
// slots, the plug-in state, the preset store, the load meters, the host's
// language, the plug-in format and the MIDI map. The editor holds this, never the processor's
// fields, so what it touches is listed in one place.
//
// Threads: every method is called on the message thread, except
// renderRing() and renderSetUpMailbox(), which the editor's render thread
// drains, and the load meters, which any thread may read.
// Ownership: the processor owns everything returned here and outlives its
// editor; the references are valid for the editor's whole life.

#include "CPUUsage.h"
#include "DspParameterInfo.h"
#include "EditorRingReceiver.h"
#include "FunctionRing.h"
#include "KelAudioParameter.h"
#include "KelParameterManager.h"
#include "KelPluginState.h"
#include "KelPresetController.h"
#include "KelSignals.h"
#include "KelUndoManager.h"
#include "LockFreeMailbox.h"
#include "MidiMapping.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

class MeterMessaging;

// The host set-up as published for the editor and its render thread.
struct AudioParamsForUI
{
    int innerBlockSize = 0;
    int hostBlockSize = 0;
    double innerSampleRate = 0;
    double hostSampleRate = 0;
    int numInputChannels = 0;
    int numOutputChannels = 0;
    int latencySamples = 0;
    int inputLayout = -1;
    int outputLayout = -1;
    std::weak_ptr<MeterMessaging> meterMessaging;
};

class EditorProcessorAccess
{
public:
    using EditorRing = FunctionRing<EditorRingReceiver>;
    using SetUpMailbox = LockFreeMailbox<AudioParamsForUI>;

    // Message thread (the editor's timer drains it).
    virtual EditorRing& timerRing() = 0;
    // Render thread drains it; the message thread opens and closes it.
    virtual EditorRing& renderRing() = 0;
    // The host set-up for the editor (message thread) and for its render thread.
    virtual SetUpMailbox& editorSetUpMailbox() = 0;
    virtual SetUpMailbox& renderSetUpMailbox() = 0;

    // Message thread: the parameters in table order (the host's list, as
    // the editor sets them and the display reads them), and the same through
    // the interface the editor polls for changes.
    virtual const std::array<juce::KelAudioParameter*, numParameters>& parameters() const = 0;
    virtual const std::array<juce::KelAudioParameterUI*, numParameters>& parameterUIs() const = 0;
    // Message thread: one parameter set as the user's change, told to the host.
    virtual void setParameterValueNotifyingHost(int index, float normalised) = 0;

    // Message thread writes, audio thread reads: MIDI learn armed, and the
    // parameter a learned source will drive (-1: none).
    virtual std::atomic<bool>& midiLearnArmed() = 0;
    virtual std::atomic<int>& midiLearnTarget() = 0;

    // Message thread.
    virtual KelUndoManager& undoManager() = 0;
    virtual KelParameterManager& parameterManager() = 0;
    virtual KelPluginState& pluginState() = 0;
    virtual const std::shared_ptr<KelPresetController>& presetController() const = 0;

    // Any thread: the load meters of the audio callback and of the render thread.
    virtual const std::shared_ptr<CPUUsage>& audioLoadMeter() const = 0;
    virtual const std::shared_ptr<CPUUsage>& renderLoadMeter() const = 0;
    // Message thread: the language the host asks for.
    virtual const std::string& hostLanguageTag() const = 0;
    // Message thread: the format the host loaded the plug-in as, which sets
    // the window's size limits and is named in the diagnostics.
    virtual juce::AudioProcessor::WrapperType pluginFormat() const = 0;

    // Message thread: a new MIDI map; a map the full ring refused, offered
    // again; and the signal a restored map emits.
    virtual void setMidiMap(const MidiMap& map) = 0;
    virtual void retryMidiMapSend() = 0;
    virtual KelSignals::Signal<void()>& midiMapChanged() = 0;

protected:
    ~EditorProcessorAccess() = default;
};
