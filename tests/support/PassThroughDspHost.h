#pragma once
// A DSP host that passes audio through untouched, for processor tests that
// are about everything around the DSP (state, presets, MIDI), not its sound.

#include "ProcessorDspHost.h"

#include <memory>

class PassThroughDspHost final : public ProcessorDspHost
{
public:
    explicit PassThroughDspHost(const HostConfig& config) : config(config) {}

    // A ProcessorDspHostFactory.
    static std::shared_ptr<ProcessorDspHost> make(const HostConfig& config, bool)
    {
        return std::make_shared<PassThroughDspHost>(config);
    }

    const HostConfig& getHostConfig() const override { return config; }
    int getLatencySamples() const override { return 0; }
    void reset() override {}
    void setNonRealtime(bool) override {}
    void setTimeInSeconds(double) override {}
    void setTempoAndPosition(double, double) override {}
    void setFrameRate(int) override {}
    void setPlaying(bool) override {}
    void setParameter(unsigned, float, bool) override {}
    void processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output, unsigned n, bool) override
    {
        output.copyFrom(input, n);
    }

private:
    HostConfig config;
};
