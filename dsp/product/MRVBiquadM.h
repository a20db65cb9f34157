#pragma once
// A multichannel Butterworth filter bank: one smoothed four-section biquad
// cascade per channel, all sharing one design.

#include "MRVAudioBase.h"
#include "MRVBiquad.h"

#include <memory>
#include <vector>

class MRVBiquadM : public MRVAudioBaseM
{
public:
    static constexpr unsigned kMaxSections = 4;

    // Joins the context's registry; the channel filters join the bank's own.
    explicit MRVBiquadM(const MRVAudioContext& context);

    // Designs channel 0 as a Butterworth of the given kind (MRVBiquadType) and
    // order and copies the design to every other channel.
    void design(unsigned type, double frequency, unsigned order);

    MRVBiquad<double>& channel(unsigned c) { return *mFilters[c]; }

    std::vector<std::unique_ptr<MRVBiquad<double>>> mFilters;
};
