#pragma once
// A share of each audio block's duration for work that may be spread over
// blocks (the design and loading of a new kernel), counted in nominal
// nanoseconds (MRVNominalCost), never by a clock: how the work spreads over
// blocks then depends only on the block lengths and the rate, so the output
// is the same however fast the machine runs, in real time or offline.
//
// A block grants share x its duration. A step runs when it fits what is left
// of the grant, and the first step of a block always runs, so a block carries
// at most its grant or one step, whichever is more; steps are sized to stay
// well below a block. An unlimited block runs everything waiting (a chain's
// first block, a reset). One owner's audio thread; plain values.

class MRVWorkBudget
{
public:
    // A budget that never refuses: the work is done at once.
    MRVWorkBudget() = default;
    MRVWorkBudget(double sampleRate, double share) : mNsPerSample(share * 1e9 / sampleRate), mLimited(true) {}

    // At the start of a block of numSamples.
    void beginBlock(unsigned numSamples, bool unlimited = false)
    {
        mGrant = mNsPerSample * double(numSamples);
        mSpent = 0.0;
        mStepsTaken = 0;
        mUnlimited = unlimited || !mLimited;
    }

    // Whether a step of this nominal cost runs in this block; if so, it is counted.
    bool take(double nominalNs)
    {
        if (!mUnlimited && mStepsTaken > 0 && mSpent + nominalNs > mGrant)
            return false;
        mSpent += nominalNs;
        ++mStepsTaken;
        return true;
    }

    // This block's grant and the nominal cost of the steps taken in it.
    double grant() const { return mGrant; }
    double spent() const { return mSpent; }

private:
    double mNsPerSample = 0.0;
    bool mLimited = false;
    double mGrant = 0.0;
    double mSpent = 0.0;
    unsigned mStepsTaken = 0;
    bool mUnlimited = true;
};
