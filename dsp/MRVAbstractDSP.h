#pragma once
// The abstract base of a processing node. Besides the node's own signal
// processing (process) it owns everything a node needs: the host set-up and
// the inner rate derived from it, one value slot per parameter with change and
// edge tracking, the host transport state, the node's latency, the reset
// registry its smoothing and filter objects join through five ready-made audio
// contexts, output values, and the meter hub through which it feeds the
// displays.
//
// Per block: parameter and transport values arrive, then beginBlock, process,
// postProcess and endBlock run on the audio thread. Nothing after
// construction allocates or locks. A node overriding the float process hides
// the double one; callers go through the base (or the node says
// `using MRVAbstractDSP::process;`).

#include "DspParameterInfo.h"
#include "MRVAudioBase.h"
#include "MRVAudioContext.h"
#include "MRVResetter.h"
#include "MeterMessaging.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class KelMetaParameter;

class MRVAbstractDSP
{
public:
    // The set-up the processor hands to the DSP host, which passes it to every
    // node it builds. Equal only when all ten fields are equal (a NaN sample
    // rate never is): equal means reset, different means rebuild.
    struct HostConfig
    {
        int maxBlockSize = 0;
        double sampleRate = 0.0;
        int numInputChannels = 0;
        int numOutputChannels = 0;
        int numAuxInputChannels = 0;
        int inputLayout = 0;
        int outputLayout = 0;
        int auxLayout = -1;
        std::vector<int> channelTypes;
        int pluginFormat = 0;

        bool operator==(const HostConfig& other) const = default;
    };

    // One parameter's plain value with change and edge tracking.
    struct ParameterSlot
    {
        float value = 0;
        float previous = 0; // the value before the latest change; = value after endBlock
        bool changed = false;
        bool wentUp = false;
        bool wentDown = false;
    };

    // A boolean with edge tracking (transport playing, editor listening).
    struct EdgeFlag
    {
        bool value = false;
        bool previous = false;
        bool changed = true;
        bool started = false;
        bool stopped = false;

        void update(bool newValue);
        void endBlock();
    };

    using ValueHook = std::function<float(unsigned index, float plain)>;

    // option 0: the node runs at the host rate; k > 0: at k times the host rate
    // and block size, behind the DSP host's converters (mInnerRate set).
    MRVAbstractDSP(const HostConfig& config, unsigned option, const DspParameterInfo* parameterTable,
                   unsigned numParameters, unsigned numOutputValues, unsigned numMeterKinds, ValueHook snapHook,
                   ValueHook normaliseHook);
    virtual ~MRVAbstractDSP();

    MRVAbstractDSP(const MRVAbstractDSP&) = delete;
    MRVAbstractDSP& operator=(const MRVAbstractDSP&) = delete;

    // Throws std::runtime_error "Unimplemented 64-bit process function!".
    virtual void process(double* const* inputs, double* const* outputs, double* const* auxInputs,
                         unsigned numSamples, bool flag);
    virtual void process(float* const* inputs, float* const* outputs, float* const* auxInputs, unsigned numSamples,
                         bool flag) = 0;
    virtual void postProcess(float* const* outputs, unsigned numSamples) {}
    // Resets every registered object, in registration order, then clearState.
    virtual void reset();
    // Notified by a host-facing parameter that applies a DSP link.
    virtual void handleParameterLink(KelMetaParameter& follower, KelMetaParameter& leader) {}
    virtual int getLatency() const { return mLatencySamples; }
    virtual int getLatencySamples() const { return mLatencySamples; }
    virtual void beginBlock();
    virtual void endBlock();
    // Clears the node's signal state; called by reset and when playback starts
    // in real time.
    virtual void clearState() {}
    // The thread that built the node, after its reset and before its first
    // block (as the DSP host builds chains): the values its slots are expected
    // to hold then (one per slot), for the node to design from now, so that
    // its first block redoes only what differs. The slots are not touched.
    virtual void designAhead(const float* values) {}

    // A new value for a slot; with snap it first goes through the snap hook
    // (an empty hook throws std::bad_function_call). An index outside the
    // slots is ignored.
    void setParameter(unsigned index, float value, bool snap);
    void setTempoAndPosition(double ppqPosition, double bpm);
    void setPlaying(bool playing) { mPlaying.update(playing); }
    void setTimeInSeconds(double seconds) { mTimeInSeconds = seconds; }
    void setFrameRate(int code) { mFrameRate = code; }
    // From the message thread (prepareToPlay).
    void setNonRealtime(bool offline) { mNonRealtime.store(offline, std::memory_order_relaxed); }
    // Only the first call has an effect.
    void setLatencySamples(int samples);

    const std::shared_ptr<MeterMessaging>& getMeterHub() const { return mMeterHub; }

    // --- the node's shape, fixed at construction (any thread)
    int innerBlockSize() const { return mInnerBlockSize; }
    double innerSampleRate() const { return mInnerSampleRate; }
    // Whether the node runs at a multiple of the host rate, behind converters.
    bool runsAtInnerRate() const { return mInnerRate; }

    // --- audio thread (or the DSP host while no block runs)
    const std::vector<ParameterSlot>& parameterSlots() const { return mParameters; }
    // A node taking over from another of the same shape: its parameter slots,
    // transport, listening and offline flag, copied in place (no allocation).
    void takeBlockStateFrom(const MRVAbstractDSP& other);
    // Every slot counts as changed, so the next block sees all of them.
    void markEveryParameterChanged();
    bool isNonRealtime() const { return mNonRealtime.load(std::memory_order_relaxed); }

protected:
    // What a node reads while it processes; the base keeps it current per block.
    int mInnerBlockSize;
    double mInnerSampleRate;
    int mOuterBlockSize;
    double mOuterSampleRate;
    bool mInnerRate;
    std::vector<ParameterSlot> mParameters;
    std::shared_ptr<MRVResetter> mResetter;
    MRVAudioContext mContextMain;
    MRVAudioContext mContextInputs;
    MRVAudioContext mContextMono;
    MRVAudioContext mContextStereo;
    MRVAudioContext mContextHost;
    double mPpqPosition = 0.0;
    double mBpm = 0.0;
    bool mTempoChanged = true;
    EdgeFlag mPlaying;
    double mTimeInSeconds = 0.0;
    int mFrameRate = 0;
    EdgeFlag mListening;

private:
    HostConfig mConfig;
    int mNumInputChannels;
    int mNumOutputChannels;
    int mNumAuxInputChannels;
    unsigned mOption;
    unsigned mNumParameters;
    ValueHook mSnapHook;
    ValueHook mNormaliseHook;
    std::vector<float> mOutputValues;
    std::shared_ptr<MeterMessaging> mMeterHub;
    int mLatencySamples = 0;
    bool mLatencySet = false;
    std::atomic<bool> mNonRealtime{false};
    std::unique_ptr<MRVAudioBase> mAuxiliary;
};
