/*
 * Adapts one MRVPublicDSP, created in the constructor, to the interface the processor calls. Time,
 * tempo and frame rate are written to the chain active at that moment, while play state,
 * parameters and audio go through mHost itself. Its signals come back through the two private
 * handlers and leave as mLatencyChanged and mChainSwapped.
 */
#pragma once
// The processor's DSP host: the product's MRVPublicDSP behind the interface
// the processor calls. Transport values go straight to the active chain;
// the host's swap signals are passed on as the interface's signals.

#include "MRVPublicDSP.h"
#include "ProcessorDspHost.h"

#include <memory>

class PublicDspHost final : public ProcessorDspHost, public KelSignals::Trackable
{
public:
    // Throws what MRVPublicDSP's constructor throws.
    PublicDspHost(const HostConfig& config, bool hq);

    const HostConfig& getHostConfig() const override { return mHost->mConfig; }
    int getLatencySamples() const override { return int(mHost->getReportedLatency()); }
    int getDeliveredLatencySamples() const override { return int(mHost->mActiveLatency.load()); }
    std::shared_ptr<MRVAbstractDSP> getActiveChain() const override { return mHost->getActiveChain(); }
    // Converts to a weak pointer, so holding the link target does not keep the DSP alive.
    std::weak_ptr<KelDspLinkTarget> getLinkTarget() const override { return mHost; }

    void reset() override { mHost->reset(); }
    void designAhead(const std::vector<float>& plainValues) override { mHost->designAhead(plainValues); }
    void setNonRealtime(bool nonRealtime) override { mHost->setNonRealtime(nonRealtime); }

    // The chain is fetched on each call instead of being cached, so the first call after a swap
    // already reaches the new chain.
    void setTimeInSeconds(double seconds) override { mHost->getActiveChain()->setTimeInSeconds(seconds); }
    void setTempoAndPosition(double positionInQuarterNotes, double bpm) override
    {
        mHost->getActiveChain()->setTempoAndPosition(positionInQuarterNotes, bpm);
    }
    void setFrameRate(int frameRateCode) override { mHost->getActiveChain()->setFrameRate(frameRateCode); }
    void setPlaying(bool playing) override { mHost->setPlaying(playing); }
    void setParameter(unsigned index, float plainValue, bool snap) override
    {
        mHost->setParameter(index, plainValue, snap);
    }
    // The interface's last flag has no effect here.
    void processBlock(MRVChannelBuffer<float>& input, MRVChannelBuffer<float>& output, unsigned numSamples,
                      bool) override
    {
        mHost->processBlock(input, output, numSamples);
    }

private:
    void onLatencyChanged() { mLatencyChanged.emit(); }
    void onConfigChanged() { mChainSwapped.emit(); }

    std::shared_ptr<MRVPublicDSP> mHost;
};
