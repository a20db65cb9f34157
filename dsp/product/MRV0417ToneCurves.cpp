/*
 * Recomputes the requested tone curves in runs of bins, one run for each cost the work budget
 * grants. advance turns the pending request into a running set with a snapshot of the values, then
 * loops over nextCurve, stepCost and computeRun. mRunning and mNext hold the position between
 * calls, so a recomputation cut short by the budget resumes at the same curve and bin.
 */
#include "MRV0417ToneCurves.h"

#include "MRV0417Curves.h"
#include "MRVBackend.h"
#include "MRVNominalCost.h"

#include <algorithm>

namespace
{
// Bins per step.
constexpr unsigned kRun = 1024;
} // namespace

MRV0417ToneCurves::MRV0417ToneCurves(unsigned numBins, bool hq)
    : mNumBins(numBins),
      mHQ(hq),
      mBinFrequencies(numBins, true),
      mAir(numBins, true),
      mTreble(numBins, true),
      mBass(numBins, true),
      mTotal(numBins, true),
      mMinimumPhaseShare(hq ? numBins : 0, true),
      mLinearPhaseShare(hq ? numBins : 0, true)
{
}

MRV0417ToneCurves::Curve MRV0417ToneCurves::nextCurve() const
{
    // The total comes last because makeTotalCurve reads the finished shelves and air curve.
    for (const Curve curve : {treble, bass, air, total})
        if (mRunning & curve)
            return curve;
    return total;
}

double MRV0417ToneCurves::stepCost(Curve curve) const
{
    using namespace MRVNominalCost;
    // With 2500 bins the runs start at 0, 1024 and 2048, and the last holds 452.
    const unsigned count = std::min(kRun, mNumBins - mNext);
    switch (curve)
    {
    case treble:
    case bass: return kShelf * count;
    case air: return kAir * count;
    case total:
        break;
    }
    // The last run also hands the curve over: the shares and the equalisers' copies.
    const bool last = mNext + count == mNumBins;
    return kTotal * count + (last ? 4.0 * kPass * mNumBins : 0.0);
}

bool MRV0417ToneCurves::advance(MRVWorkBudget& budget, const Values& now)
{
    if (mRunning == 0)
    {
        if (mRequested == 0)
            return false;
        // Curves not requested keep their earlier results, and the total is rebuilt from old and
        // new ones alike.
        mRunning = mRequested | total;
        mRequested = 0;
        mValues = now;
        mNext = 0;
    }
    while (mRunning != 0)
    {
        const Curve curve = nextCurve();
        // A refused step leaves mNext and mRunning untouched, so the next call asks for the same
        // run again.
        if (!budget.take(stepCost(curve)))
            return false;
        computeRun(curve);
    }
    return true;
}

void MRV0417ToneCurves::computeRun(Curve curve)
{
    const Values& v = mValues;
    const unsigned first = mNext;
    const unsigned count = std::min(kRun, mNumBins - first);
    const double* f = mBinFrequencies.data() + first;
    switch (curve)
    {
    case treble:
        makeShelfCurve(f, mTreble.data() + first, count, true, v.trebleOn == 1.0f, v.trebleFreq, v.trebleGain,
                       v.trebleSlope);
        break;
    case bass:
        makeShelfCurve(f, mBass.data() + first, count, false, v.bassOn == 1.0f, v.bassFreq, v.bassGain, v.bassSlope);
        break;
    case air:
        makeAirCurve(f, mAir.data() + first, count, v.air, v.mix);
        break;
    case total:
        makeTotalCurve(mBass.data() + first, mTreble.data() + first, mAir.data() + first, mTotal.data() + first,
                       count, v.mix);
        break;
    }
    mNext = first + count;
    if (mNext < mNumBins)
        return;
    // The curve is complete: its bit goes and the next curve starts at bin 0.
    mNext = 0;
    mRunning &= ~unsigned(curve);
    if (curve != total || !mHQ)
        return;
    // The shares are made only from a complete total; a linearPhase of 25 gives 0.25 to the
    // linear-phase share and 0.75 to the other.
    const double share = double(v.linearPhase) * 0.01;
    vMRV_simd->vsMul(mTotal.data(), 1.0 - share, mMinimumPhaseShare.data(), mNumBins);
    vMRV_simd->vsMul(mTotal.data(), share, mLinearPhaseShare.data(), mNumBins);
}
