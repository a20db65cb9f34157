#pragma once
// One instance of the plug-in as an LV2 host sees it: the processor behind
// the ports of Lv2PortLayout.h, its saved state, and what its editor needs.
//
// Threads, as LV2 defines them: create, activate, deactivate, save, restore
// and the destructor on the host's instantiation thread (never during run);
// connect and run on the audio thread. The processor's notifications may come
// from any thread; they only touch the bridge's atomics and a flag.
//
// Members are declared so that teardown is safe: JUCE's initialisation and
// the shared message loop outlive the processor.

#include "KelAudioProcessor.h"
#include "Lv2MessageLoop.h"
#include "Lv2XConnection.h"
#include "Lv2ParameterBridge.h"
#include "Lv2PlayHead.h"
#include "Lv2PortLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <memory>

class Lv2Plugin final : private juce::AudioProcessorListener, private Lv2ParameterBridge::Parameters
{
public:
    // Host thread: nullptr when the processor cannot be made. Without the
    // host's urid:map (lilv's lv2apply gives no features) the plug-in maps
    // its URIs itself; such a host has no events or state to exchange.
    static Lv2Plugin* create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Plugin() override;

    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;

    // Audio thread.
    void connect(uint32_t port, void* data);
    void run(uint32_t frames);

    // Host thread.
    void activate();
    void deactivate();
    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    // For the editor (its thread).
    KelAudioProcessor& processor() { return *mProcessor; }
    Lv2ParameterBridge& bridge() { return mBridge; }

private:
    Lv2Plugin(double sampleRate, int maxBlockSize, const LV2_URID_Map& map, std::unique_ptr<KelAudioProcessor> processor);

    // Lv2ParameterBridge::Parameters
    float plainValue(int index) const override;
    void setPlainFromHost(int index, float plain) override;

    // juce::AudioProcessorListener, any thread.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override;

    void readEvents(uint32_t frames);
    void processChunk(uint32_t start, uint32_t count, bool wholeBlock);
    void writeNotifications();
    // Host thread, restoring: the factory preset a state names, if any,
    // becomes the last preset recorded.
    bool restorePresetName(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    juce::SharedResourcePointer<Lv2XConnectionGuard> mXConnectionGuard;
    juce::ScopedJuceInitialiser_GUI mJuce;
    juce::SharedResourcePointer<Lv2MessageLoop> mMessageLoop;

    const double mSampleRate;
    const int mMaxBlockSize;
    LV2_URID_Map mMap;
    LV2_URID mAtomSequence, mAtomString, mAtomInt, mMidiEvent, mStateChanged, mStateKey, mProgramKey, mPresetKey;
    LV2_Atom_Forge mForge;

    Lv2ParameterBridge mBridge;
    Lv2PlayHead mPlayHead;
    std::unique_ptr<KelAudioProcessor> mProcessor;

    // Port buffers, set by connect.
    std::array<const float*, 2> mAudioIn{};
    std::array<float*, 2> mAudioOut{};
    const LV2_Atom_Sequence* mEvents = nullptr;
    LV2_Atom_Sequence* mNotify = nullptr;
    float* mLatency = nullptr;
    const float* mFreeWheeling = nullptr;
    const float* mEnabled = nullptr;
    Lv2ParameterBridge::Ports mParameterPorts{};

    // Audio thread: the block's audio and MIDI, allocated for the largest block.
    juce::AudioBuffer<float> mAudio;
    juce::MidiBuffer mMidi;
    juce::MidiBuffer mChunkMidi;

    std::atomic<bool> mStateChangedPending{false};
    bool mDeactivated = false;
};
