#pragma once
// The DSP host: owns the live product chain and the sample-rate converters
// that put an HQ chain on its own rate, applies the pre- and post-gain and the
// bypass ("Master On/Off") around it, and swaps in a rebuilt chain when "HQ
// Mode" changes: it fades to silence, has the other variant built on its
// worker, swaps at a block start, publishes the new latency, fades back in and
// frees the old chain on the worker. The audio thread never builds or frees a
// chain and allocates nothing while the host renders in real time; in a
// non-realtime render a change of "HQ Mode", and any swap still pending,
// builds and swaps inside the block without a fade, waiting for the worker,
// so an offline render follows the parameter exactly. A chain is designed
// for the values it starts with by the thread that builds it (the worker
// designs from the values the audio thread hands it when it asks for the
// build), so its first block stays within budget.

#include "KelMetaParameter.h"
#include "KelSignals.h"
#include "MRVAbstractDSP.h"
#include "MRVBypassMixer.h"
#include "MRVChannelBuffer.h"
#include "MRVEasingFloat.h"
#include "MRVSRC.h"
#include "MRVSingleFunctionWorkThread.h"
#include "ParameterIndex.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class MRVPublicDSP : public KelDspLinkTarget
{
public:
    // Builds one product chain for a configuration and option (0 standard, the
    // oversampling factor for HQ). Empty: MRV0417DSP. Tests pass their own to
    // watch where chains are built and freed, or to make a build slow or throw.
    using ChainBuilder =
        std::function<std::shared_ptr<MRVAbstractDSP>(const MRVAbstractDSP::HostConfig&, unsigned option)>;

    // Builds the standard chain and a pre-built HQ chain; with hqRequested the
    // HQ chain is active on return and the standard one already freed. Throws
    // std::bad_alloc and the converters' std::runtime_error.
    MRVPublicDSP(const MRVAbstractDSP::HostConfig& config, bool hqRequested, ChainBuilder builder = {});
    ~MRVPublicDSP() override;

    MRVPublicDSP(const MRVPublicDSP&) = delete;
    MRVPublicDSP& operator=(const MRVPublicDSP&) = delete;

    // Audio thread. The host's channels in and out; a block longer than the
    // prepared maximum is processed in chunks of at most that size.
    void processBlock(const MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output, unsigned numSamples);
    // Audio thread: a plain value for the active chain's slot (and the HQ decision for "HQ Mode").
    void setParameter(unsigned index, float value, bool snap);
    void setPlaying(bool playing);
    // Audio thread before a block, or the message thread while no block runs:
    // whether the host renders non-realtime; the active chain is told too.
    void setNonRealtime(bool nonRealtime);
    // Message thread, never during processBlock.
    void reset();
    // Message thread, before the first block: the plain parameter values the
    // first block will hold (one per slot), for the active chain and a
    // pre-built one to design from now, so that block stays within budget.
    void designAhead(const std::vector<float>& values);

    // Forwards a kind-3 link to the active chain.
    void handleParameterLink(KelMetaParameter& follower, KelMetaParameter& leader) override;

    // The latency to report: the upcoming chain's while a built swap waits, else the active one's.
    unsigned getReportedLatency() const;
    const std::shared_ptr<MRVAbstractDSP>& getActiveChain() const { return mActive; }
    bool isHQActive() const { return mHQActive.load(); }
    bool isSwapPending() const { return mSwapPending.load(); }

    KelSignals::Signal<void()> latencyChanged;
    KelSignals::Signal<void()> configChanged;

    const MRVAbstractDSP::HostConfig mConfig;
    const unsigned mOversamplingFactor = 1;
    std::atomic<unsigned> mUpcomingLatency{0};
    std::atomic<unsigned> mActiveLatency{0};
    std::atomic<bool> mSwapPending{false};
    std::atomic<bool> mUpcomingReady{false};
    std::atomic<bool> mHQActive{false};
    std::atomic<bool> mHQRequested{false};

private:
    void process(unsigned n);
    void processHostRate(unsigned n);
    void processConverted(unsigned n);
    void updateGainsAndBypass();
    void decideHQ();
    void swapInUpcomingDSP(bool requireSilence, bool cleanUpOnWorker);
    void initUpcomingDSP();
    void cleanupInactiveDSP();
    void followAfterSwap();
    void finishSwapNow();
    unsigned latencyOf(const MRVAbstractDSP& chain) const;
    // The value a slot takes for a plain value: processing modes other than
    // stereo need a stereo layout.
    float slotValue(unsigned index, float value) const;
    std::shared_ptr<MRVAbstractDSP> buildChain(bool hq) const;
    void resetConverters(bool hqOnly);

    const ChainBuilder mChainBuilder;
    bool mAudioStarted = false;
    bool mNonRealtime = false; // swaps complete at once, in the block that needs them
    double mConverterLatency = 0.0;
    std::shared_ptr<MRVAbstractDSP> mUpcoming;
    std::shared_ptr<MRVAbstractDSP> mActive;
    std::shared_ptr<MRVAbstractDSP> mInactive;
    std::unique_ptr<MRVEasingFloat<float>> mSwapFade;
    MRVSRC<double> mInputConverter;
    MRVSRC<double> mOutputConverter;
    MRVSRC<float> mAuxConverter;
    MRVChannelBuffer<float> mInnerInput;
    MRVChannelBuffer<float> mInnerOutput;
    MRVChannelBuffer<float> mInput;
    MRVChannelBuffer<float> mMainInput;
    MRVChannelBuffer<float> mAuxInput;
    MRVChannelBuffer<float> mOutput;
    std::unique_ptr<MRVBypassMixer> mBypass;
    std::unique_ptr<MRVEasingFloat<float>> mPreGain;
    std::unique_ptr<MRVEasingFloat<float>> mPostGain;
    MRVChannelBuffer<float> mInnerMainInput;
    MRVChannelBuffer<float> mInnerAuxInput;
    std::atomic<bool> mBuildFailed{false}; // the worker's build threw: fade back in, stay on the active chain
    bool mHQChangeWaiting = false;         // an "HQ Mode" value arrived while a swap was pending
    // The active chain's values when a build was submitted, which the worker
    // designs the new chain from: written by the audio thread only while no
    // build runs, read by the build (the submission orders the two).
    std::vector<float> mBuildValues;
    MRVSingleFunctionWorkThread mWorker; // last: stopped and joined before anything else is freed
};
