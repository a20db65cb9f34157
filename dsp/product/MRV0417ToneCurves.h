#pragma once
// The product chain's tone curves on the equalisers' bins: the bass and
// treble shelves (linear gains), the air curve and their total (decibels),
// and in the HQ variant the total's shares for the minimum- and linear-phase
// equalisers. A recomputation takes the parameter values it starts with and
// runs a run of bins per step within a work budget; changes that arrive while
// it runs wait for the next one, so a half-computed curve never mixes two
// settings.
//
// Audio thread, once constructed (construction allocates everything).

#include "MRVArray.h"
#include "MRVWorkBudget.h"

class MRV0417ToneCurves
{
public:
    // The parameters the curves read, plain values.
    struct Values
    {
        float bassOn, bassFreq, bassGain, bassSlope;
        float trebleOn, trebleFreq, trebleGain, trebleSlope;
        float air, mix, linearPhase;
    };

    // Which curves a change touches; the total follows any of them.
    enum Curve : unsigned
    {
        bass = 1,
        treble = 2,
        air = 4,
        total = 8
    };

    // Every curve zero until its first recomputation; binFrequencies() to be
    // filled before that.
    MRV0417ToneCurves(unsigned numBins, bool hq);

    // Marks curves (Curve bits) to recompute.
    void request(unsigned curves) { mRequested |= curves; }
    // Whether a recomputation runs or is requested.
    bool isBusy() const { return mRunning != 0 || mRequested != 0; }
    // Starts a requested recomputation from now and advances it as far as
    // budget allows; true when it completed in this call.
    bool advance(MRVWorkBudget& budget, const Values& now);

    double* binFrequencies() { return mBinFrequencies.data(); }
    const double* getBinFrequencies() const { return mBinFrequencies.data(); }
    const double* getTotal() const { return mTotal.data(); }
    // HQ: the total times (1 − share) and times share, share = "Linear Phase" / 100.
    const double* getMinimumPhaseShare() const { return mMinimumPhaseShare.data(); }
    const double* getLinearPhaseShare() const { return mLinearPhaseShare.data(); }

private:
    // The next curve of the running recomputation, in the order they are computed.
    Curve nextCurve() const;
    double stepCost(Curve curve) const;
    void computeRun(Curve curve);

    unsigned mNumBins;
    bool mHQ;
    MRVArray<double> mBinFrequencies;
    MRVArray<double> mAir;
    MRVArray<double> mTreble;
    MRVArray<double> mBass;
    MRVArray<double> mTotal;
    MRVArray<double> mMinimumPhaseShare;
    MRVArray<double> mLinearPhaseShare;
    unsigned mRequested = 0;
    unsigned mRunning = 0; // curves of the running recomputation still to compute
    Values mValues{};      // its parameter values
    unsigned mNext = 0;    // the next bin of the curve being computed
};
