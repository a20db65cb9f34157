/*
 * Compares the saved register with itself ORed with the mask; both ends write only if they differ.
 */
#include "MRVDazFtzSentry.h"

#include "MRVBackend.h"

vMRV_dazftzSentry::vMRV_dazftzSentry()
    : mSaved(vMRV_simd->getCSR()), mApplied(mSaved | vMRV_simd->getDAZFTZMask())
{
    if (mApplied != mSaved)
        vMRV_simd->setCSR(mApplied);
}

vMRV_dazftzSentry::~vMRV_dazftzSentry()
{
    if (mApplied != mSaved)
        vMRV_simd->setCSR(mSaved);
}
