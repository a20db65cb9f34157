#pragma once
// What the processor calls on its DSP host: the set-up it was built for, the
// per-sub-block transport and parameter values, block processing, reset and
// latency, and the two signals it emits after swapping a rebuilt chain in.
// The product's DSP host (MRVPublicDSP) sits behind this through a thin
// adapter; until the product chain exists the processor builds the
// pass-through host (PassThroughDspHost.h).

#include "KelSignals.h"
#include "MRVAbstractDSP.h"
#include "MRVChannelBuffer.h"

#include <functional>
#include <memory>

class ProcessorDspHost
{
public:
    using HostConfig = MRVAbstractDSP::HostConfig;

    virtual ~ProcessorDspHost() = default;

    virtual const HostConfig& getHostConfig() const = 0;
    // Latency in samples: the upcoming chain's once it is ready to swap in,
    // else the active chain's.
    virtual int getLatencySamples() const = 0;

    virtual void reset() = 0;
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
