#pragma once
// A kernel record: coefficients, whether they are still the unit impulse they
// start as, when they were last set, and the active length that trimming of a
// negligible tail leaves (trimming is off unless its owner switches it on).

#include "MRVArray.h"

class MRVFIRKernel
{
public:
    // A unit impulse of length coefficients (length >= 1); identity flag set.
    explicit MRVFIRKernel(unsigned length);

    // Records the current time (milliseconds of the steady clock) as the time stamp.
    void stamp();

    // Recomputes the active length and tail from the coefficients: with trim on
    // and at least 2 coefficients, the largest i >= 2 at which the sum of |h|
    // from the end down to i exceeds the trim threshold, else 1; with trim off
    // (or fewer than 2 coefficients) the full length.
    void updateActiveLength();

    unsigned mLength;
    unsigned mIsIdentity = 1;
    MRVArray<double> mCoefficients;
    double mTimeStamp = 0.0;
    unsigned mActiveLength;
    unsigned mTail = 0;
    double mTrimThreshold = 0.0;
    bool mTrim = false;
};
