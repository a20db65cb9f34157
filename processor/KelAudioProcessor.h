#pragma once
// The plug-in's processor: the object the host talks to. It declares the
// "Input" and "Output" buses and the 24 parameters, builds its DSP host for
// the host's set-up, and runs the audio callback: queued functions, MIDI
// mapping and learn, transport, sub-blocks at MIDI-driven changes, CPU meter.
// It owns the plug-in state, the undo history and the preset store, and saves
// and restores its state for the host. Threads meet only through atomics,
// function rings and mailboxes.

#include "CPUUsage.h"
#include "DspParameterInfo.h"
#include "EditorProcessorAccess.h"
#include "EditorRingReceiver.h"
#include "FunctionRing.h"
#include "KelAudioParameter.h"
#include "KelParameterManager.h"
#include "KelPluginState.h"
#include "KelPresetController.h"
#include "KelPresetHost.h"
#include "KelSignals.h"
#include "KelUndoManager.h"
#include "LockFreeAsyncUpdateQueue.h"
#include "LockFreeMailbox.h"
#include "MRVChecked.h"
#include "MidiMapping.h"
#include "NewestFunctionHandOver.h"
#include "ProcessorDspHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class KelAudioProcessorEditor;
class MeterMessaging;

class KelAudioProcessor : public juce::AudioProcessor,
                          public KelSignals::Trackable,
                          public KelPresetHost,
                          public EditorProcessorAccess
{
public:
    using KelPluginState = ::KelPluginState;

    enum BypassState
    {
        bypassedByHost = 0,
        processing = 1
    };

    using AudioParamsForUI = ::AudioParamsForUI;

    KelAudioProcessor();
    // With the DSP host built by factory instead of the product's.
    explicit KelAudioProcessor(ProcessorDspHostFactory factory);
    // And with the preset files at the given paths instead of the standard ones.
    KelAudioProcessor(ProcessorDspHostFactory factory, PresetPaths presetPaths);
    ~KelAudioProcessor() override;

    // The control-surface page-table file name of the framework's plug-in
    // client extensions; a plain member, as the framework declares no such virtual.
    juce::String getPageFileName() const { return "DigiPageTable.xml"; }

    // juce::AudioProcessor
    const juce::String getName() const override;
    juce::StringArray getAlternateDisplayNames() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;
    // Any thread: for the EQ type, the display's response model over a snapshot
    // of the 24 snapped values, 20 Hz to 20 kHz, clamped to ±144 dB (NaN gives
    // −144); nothing for other types.
    CurveData getResponseCurve(CurveData::Type type) const override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }

    // The window. Its library sits above this one, since most tests link the
    // processor without any GUI; so the plug-in's own code installs the
    // window's constructor here when its module loads, and a processor without
    // one (those tests) has no editor.
    using EditorFactory = juce::AudioProcessorEditor* (*)(KelAudioProcessor&);
    static void setEditorFactory(EditorFactory factory);
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // Message thread: the MIDI map as saved, and a new one, which joins the
    // plug-in state and reaches the audio thread through mAudioRingA (entries
    // naming no parameter are skipped).
    MidiMap getMidiMap() { return mPluginState.getMidiMap(); }
    void setMidiMap(const MidiMap& map) override;
    // Message thread, each editor tick: offers a MIDI map the full ring refused
    // again (the newest map wins).
    void retryMidiMapSend() override;

    // Slot of KelPresetController::defaultPresetChanged: every parameter's
    // default from the default preset (the table default where it stores none).
    void updateParameterDefaults();
    // Slot of KelPluginState::mStateChanged, on the restoring thread: sends the
    // restored MIDI map to the audio thread and emits mMidiMapChanged on the
    // message thread (at once there; from a host's own thread, queued to it).
    void midiMapUpdated();

    // KelPresetHost
    std::optional<float> getParameterValue(int index) const override;
    void setParameterValueNotifyingHost(int index, float normalised) override;
    int getMainBusNumInputChannels() const override { return juce::AudioProcessor::getMainBusNumInputChannels(); }
    int getMainBusNumOutputChannels() const override { return juce::AudioProcessor::getMainBusNumOutputChannels(); }
    juce::String getLastPresetRecorded() const override { return mPluginState.getLastPresetRecorded(); }
    std::array<bool, 24> getParameterLockStates() const override { return mPluginState.getParameterLockStates(); }

    // Audio thread, after a block: the latency of the audio that block
    // delivered, read from the chain that produced it (0 without a DSP host).
    // The host's report (getLatencySamples) may lag it or run ahead of it
    // while "HQ Mode" swaps chains.
    int getDeliveredLatencySamples() const;
    // Any thread but the audio callback's: reports the DSP host's latency to
    // the host; nothing without one.
    void updateLatency();
    // The DSP host's latency changed: reported at once outside the audio
    // callback and in a non-realtime render (the host reads it after the
    // block); from inside a realtime callback (a chain swap at a block start)
    // handed to the message thread, since telling the host takes the
    // framework's listener lock and makes the format wrapper post messages.
    void latencyChangedByDspHost();
    // Builds the set-up record and publishes it to both mailboxes.
    void publishAudioParamsForUI(bool);

    // Any thread but the audio callback's (which reads mDSP itself).
    std::shared_ptr<ProcessorDspHost> getDspHost() const;
    // Any thread: the load meters of the audio callback and of the editor's
    // render thread, shared with the editor that shows them.
    const std::shared_ptr<CPUUsage>& audioLoadMeter() const override { return mAudioCPU; }
    const std::shared_ptr<CPUUsage>& renderLoadMeter() const override { return mGuiCPU; }
    // Message thread: the language the host asks for, which a window whose
    // Language preference is "None" shows ("en" until a host says otherwise).
    const std::string& hostLanguageTag() const override { return mLanguageTag; }
    void setHostLanguageTag(std::string tag) { mLanguageTag = std::move(tag); }
    juce::AudioProcessor::WrapperType pluginFormat() const override { return wrapperType; }

    // EditorProcessorAccess: the fields below, by name.
    EditorRing& timerRing() override { return mTimerRing; }
    EditorRing& renderRing() override { return mRenderRing; }
    SetUpMailbox& editorSetUpMailbox() override { return mEditorParams; }
    SetUpMailbox& renderSetUpMailbox() override { return mRenderParams; }
    const std::array<juce::KelAudioParameter*, numParameters>& parameters() const override { return mParameters; }
    const std::array<juce::KelAudioParameterUI*, numParameters>& parameterUIs() const override { return mParameterUIs; }
    std::atomic<bool>& midiLearnArmed() override { return mMidiLearnArmed; }
    std::atomic<int>& midiLearnTarget() override { return mMidiLearnTarget; }
    KelUndoManager& undoManager() override { return mUndoManager; }
    KelParameterManager& parameterManager() override { return mParameterManager; }
    KelPluginState& pluginState() override { return mPluginState; }
    const std::shared_ptr<KelPresetController>& presetController() const override { return mPresetController; }
    KelSignals::Signal<void()>& midiMapChanged() override { return mMidiMapChanged; }

private:
    // First of the members, so the DSP host goes last.
    std::shared_ptr<ProcessorDspHost> mDSP;
    mutable std::mutex mDSPMutex; // guards mDSP against readers off the audio thread

public:
    KelSignals::Signal<void()> mMidiMapChanged;
    // To the open editor: its timer drains the first, its render thread the
    // second. The audio callback queues the host's tempo and transport, reset
    // a display reset.
    FunctionRing<EditorRingReceiver> mTimerRing{true};
    FunctionRing<EditorRingReceiver> mRenderRing{true};
    FunctionRing<KelAudioProcessor> mAudioRingA{false};
    LockFreeMailbox<AudioParamsForUI> mEditorParams;
    LockFreeMailbox<AudioParamsForUI> mRenderParams;
    std::array<juce::KelAudioParameter*, numParameters> mParameters{};
    // The same parameters through the interface the editor polls for changes.
    std::array<juce::KelAudioParameterUI*, numParameters> mParameterUIs{};
    KelPluginState mPluginState;
    KelUndoManager mUndoManager;
    KelParameterManager mParameterManager{*this, mUndoManager};
    std::shared_ptr<KelPresetController> mPresetController;

    // MIDI learn, written by the editor: armed, and the parameter a learned
    // source will drive (-1: none).
    std::atomic<bool> mMidiLearnArmed{false};
    std::atomic<int> mMidiLearnTarget{-1};

private:
    static BusesProperties defaultBuses();
    void processBlockInternal(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, BypassState bypass);
    void collectMidiChanges(const juce::MidiBuffer& midi, int numSamples);
    void updateHostData();
    void processSubBlock(const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int start, int end);
    void collectValues();
    void sendValues();
    // Audio thread, or set-up with no block running: the next block sends every value.
    void forgetSentValues();
    void sendTransport(int offset, bool withFrameRateAndPlaying);
    void notifyHostOfMidiChanges();
    void takeLearnedMidiMap();
    void applyLayoutRules(const ProcessorDspHost::HostConfig& config);
    void createParameters();
    void sendMidiMapToAudioThread(const MidiMap& map);

    FunctionRing<KelAudioProcessor> mAudioRingB{false};
    std::shared_ptr<CPUUsage> mAudioCPU = std::make_shared<CPUUsage>();
    std::shared_ptr<CPUUsage> mGuiCPU = std::make_shared<CPUUsage>();
    std::string mLanguageTag{"en"};
    ProcessorDspHostFactory mDspFactory;
    std::unique_ptr<MRVChannelBuffer<float>> mInputBuffer;
    std::unique_ptr<MRVChannelBuffer<float>> mOutputBuffer;

    // Block state of the audio thread.
    MRVChecked<BypassState> mBypassState;
    MRVChecked<bool> mHostPlaying;
    MRVChecked<double> mHostBpm;
    MRVChecked<int> mHostFrameRate;
    MRVChecked<double> mHostTimeSeconds;
    MRVChecked<double> mHostPpq;
    // The playing flag the DSP host last got (unset: none yet, as with a new host).
    MRVChecked<bool> mDspPlaying;
    std::array<MRVChecked<float>, numParameters> mCurrentValues;
    // What the DSP host last got of each parameter (unset: nothing yet), so a
    // block sends only what changed: the host keeps its values, a chain swap included.
    std::array<MRVChecked<float>, numParameters> mSentValues;
    BlockChanges mChanges;

    std::atomic<bool> mInAudioCallback{false};
    // The non-realtime flag the DSP host last got; written by prepareToPlay
    // and the audio callback, which never overlap.
    bool mDspNonRealtime = false;
    LockFreeAsyncUpdateQueue mAsyncQueue;
    MidiMapTable mAudioMidiMap;                    // audio thread only
    LockFreeMailbox<MidiMapTable> mLearnedMidiMap; // audio thread -> message thread after a learn step
    // mAudioRingA has one producer at a time: the message thread, or the host
    // thread that restores the state. A map the full ring refused waits here.
    std::mutex mMidiMapSendMutex;
    NewestFunctionHandOver<KelAudioProcessor> mMidiMapSend;
    // Hosts save and restore on threads of their own, some on two at once:
    // each call sees or leaves a whole state (recursive, for a host that
    // saves from a notification of the restore it is making).
    std::recursive_mutex mStateMutex;

    // Emits mMidiMapChanged on the message thread for a restore made on a
    // host's thread, since its slots (the editor's) live there. Last, so no
    // update is delivered once teardown has begun.
    class MidiMapNotice final : public juce::AsyncUpdater
    {
    public:
        explicit MidiMapNotice(KelAudioProcessor& processor) : mProcessor(processor) {}
        ~MidiMapNotice() override { cancelPendingUpdate(); }

    private:
        void handleAsyncUpdate() override { mProcessor.mMidiMapChanged.emit(); }
        KelAudioProcessor& mProcessor;
    };
    MidiMapNotice mMidiMapNotice{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KelAudioProcessor)
};
