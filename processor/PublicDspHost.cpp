/*
 * Creates the MRVPublicDSP and routes its two signals to this object's forwarding handlers.
 */
#include "PublicDspHost.h"

PublicDspHost::PublicDspHost(const HostConfig& config, bool hq) : mHost(std::make_shared<MRVPublicDSP>(config, hq))
{
    mHost->latencyChanged.connect(&PublicDspHost::onLatencyChanged, this);
    mHost->configChanged.connect(&PublicDspHost::onConfigChanged, this);
}
