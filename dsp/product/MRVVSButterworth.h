#pragma once
// A Butterworth low- or high-pass whose slope moves continuously from 6 to
// 48 dB/oct. Two banks run side by side at the whole orders just below and
// just above the requested one and are mixed by the fractional part. Which
// bank holds the lower order alternates with the order's parity, so when the
// slope crosses a whole order the bank carrying it keeps it and only the
// silent bank jumps by two orders; coefficient changes fade over 150 ms in
// each bank and the mix is smoothed over 150 ms, so sweeps never click.

#include "MRVArray.h"
#include "MRVAudioBase.h"
#include "MRVBiquadLanes.h"
#include "MRVBiquadM.h"
#include "MRVEasingFloat.h"

class MRVVSButterworth : public MRVAudioBaseM
{
public:
    enum Type : unsigned
    {
        lowPass = 0, // used as a high cut
        highPass = 1 // used as a low cut
    };

    MRVVSButterworth(const MRVAudioContext& context, unsigned type);

    // order = slope in dB/oct / 6, from 1 to 8; above 8 acts as 8.
    void design(double frequency, double order);

    // Filters one channel in place; channel 0 first in each block, every
    // channel with the same numSamples (at most the block size).
    void process(float* samples, unsigned channel, unsigned numSamples);

    // Filters every channel of a block in place, bit for bit as process()
    // channel by channel. Two channels whose banks are not fading run side by
    // side, both banks of both channels in the lanes of one vector.
    void processChannels(float* const* channels, unsigned numChannels, unsigned numSamples);

    // Filters every channel of a block in place through this cut and then
    // next, bit for bit as processChannels() on each in turn. Two channels
    // whose banks are not fading and whose order mixes hold still go through
    // both cuts in one pass (MRVCutCascade).
    void processCascade(MRVVSButterworth& next, float* const* channels, unsigned numChannels, unsigned numSamples);

    unsigned mType;
    unsigned mMaxOrder = 8;
    MRVArray<double> mWorkA;
    MRVArray<double> mWorkB;
    MRVArray<double> mWorkA1; // channel 1's, when channels run side by side
    MRVArray<double> mWorkB1;
    MRVEasingFloat<double> mOrderMix; // weight of bank A
    MRVBiquadM mBankA;
    MRVBiquadM mBankB;

private:
    MRVAudioContext ownContext(const MRVAudioContext& context);
    bool banksRunActiveOnly(unsigned numChannels) const;
    // process() and processChannels() once the order mix has advanced.
    void processAdvanced(float* samples, unsigned channel, unsigned n);
    void processChannelsAdvanced(float* const* channels, unsigned numChannels, unsigned n);
    // The banks' four lanes for two channels side by side (channel 0's banks first).
    void fillLanes(MRVBiquadLane (&lanes)[4], double* const (&samples)[4]);
    void endLanes();
    // Mixes the banks' outputs by the order weight into samples; a is scratch.
    void mixBanks(double* a, const double* b, float* samples, unsigned n);
};
