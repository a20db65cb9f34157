#pragma once
// The DSP host the processor runs until the product chain is wired in: the
// output is the input with channel adaption (a mono input goes to both
// output channels), no latency. Everything above it (sub-blocks, transport,
// parameter values, buffers) is the processor's real audio path.

#include "ProcessorDspHost.h"

class PassThroughDspHost final : public ProcessorDspHost
{
public:
    explicit PassThroughDspHost(const HostConfig& config) : mConfig(config) {}

    const HostConfig& getHostConfig() const override { return mConfig; }
    int getLatencySamples() const override { return 0; }
    void reset() override {}
    void setNonRealtime(bool) override {}
    void setTimeInSeconds(double) override {}
    void setTempoAndPosition(double, double) override {}
    void setFrameRate(int) override {}
    void setPlaying(bool) override {}
    void setParameter(unsigned, float, bool) override {}
    void processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output, unsigned numSamples,
                      bool) override;

private:
    HostConfig mConfig;
};
