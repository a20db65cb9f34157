/*
 * Starts a kernel as a unit impulse and works out how many coefficients remain once a small tail
 * is dropped. The owner must call updateActiveLength() after changing coefficients or trim
 * settings.
 */
#include "MRVFIRKernel.h"

#include <chrono>
#include <cmath>

MRVFIRKernel::MRVFIRKernel(unsigned length)
    : mLength(length), mCoefficients(length, true), mActiveLength(length)
{
    if (length > 0)
        mCoefficients[0] = 1.0;
}

void MRVFIRKernel::stamp()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    mTimeStamp = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) * 1e-6;
}

void MRVFIRKernel::updateActiveLength()
{
    mActiveLength = mLength;
    if (mTrim && mLength >= 2)
    {
        mActiveLength = 1;
        double tailSum = 0.0;
        // For 1, 0.5, 0.2, 0.01, 0.01 and a threshold of 0.1 the sums are 0.01, 0.02 and 0.22, so
        // the scan stops at i = 2: active length 2, tail 3.
        for (unsigned i = mLength - 1; i >= 2; --i)
        {
            tailSum += std::abs(mCoefficients[i]);
            if (tailSum > mTrimThreshold)
            {
                mActiveLength = i;
                break;
            }
        }
    }
    mTail = mLength - mActiveLength;
}
