#pragma once
// What the processor calls on its DSP host: the set-up it was built for, the
// per-sub-block transport and parameter values, block processing, reset and
// latency, and the two signals it emits after swapping a rebuilt chain in.
// The product's DSP host sits behind this through PublicDspHost; tests put
// their own hosts here.

#include "KelMetaParameter.h"
#include "KelSignals.h"
#include "MRVAbstractDSP.h"
#include "MRVChannelBuffer.h"

#include <functional>
#include <memory>
#include <vector>

class ProcessorDspHost
{
public:
    using HostConfig = MRVAbstractDSP::HostConfig;

    virtual ~ProcessorDspHost() = default;

    virtual const HostConfig& getHostConfig() const = 0;
    // Latency in samples: the upcoming chain's once it is ready to swap in,
    // else the active chain's.
    virtual int getLatencySamples() const = 0;
    // Audio thread, after processBlock: the latency of the audio it delivered,
    // that of the chain that produced it, whatever is reported for the chain
    // to come.
    virtual int getDeliveredLatencySamples() const { return getLatencySamples(); }
    // The chain running now (its inner rate, block size and meter hub), and
    // the target of the parameters' DSP-bound links; a host without a product
    // chain has neither.
    virtual std::shared_ptr<MRVAbstractDSP> getActiveChain() const { return nullptr; }
    virtual std::weak_ptr<KelDspLinkTarget> getLinkTarget() const { return {}; }

    virtual void reset() = 0;
    // Message thread, after construction and before the first block: the
    // plain values the first block will bring, to design from now.
    virtual void designAhead(const std::vector<float>& plainValues) {}
    // Whether the host renders non-realtime: set by prepareToPlay, and by the
    // audio callback before a block whenever it changed since.
    virtual void setNonRealtime(bool nonRealtime) = 0;

    // Audio thread, per sub-block, before processBlock.
    virtual void setTimeInSeconds(double seconds) = 0;
    virtual void setTempoAndPosition(double positionInQuarterNotes, double bpm) = 0;
    virtual void setFrameRate(int frameRateCode) = 0;
    virtual void setPlaying(bool playing) = 0;
    virtual void setParameter(unsigned index, float plainValue, bool snap) = 0;
    // Input and output hold numSamples <= the configuration's maxBlockSize samples.
    virtual void processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output, unsigned numSamples,
                              bool flag) = 0;

    KelSignals::Signal<void()> mLatencyChanged;
    KelSignals::Signal<void()> mChainSwapped;
};

// Builds the DSP host for a set-up; may throw. hq: "HQ Mode" is on.
using ProcessorDspHostFactory =
    std::function<std::shared_ptr<ProcessorDspHost>(const ProcessorDspHost::HostConfig& config, bool hq)>;
