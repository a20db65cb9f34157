#pragma once
// Owning handles of the platform's radix-2 FFT set-ups, float and double.

#include "Accelerate.h"

#include <memory>
#include <new>

struct MRVFFTSetupDeleter
{
    void operator()(OpaqueFFTSetup* s) const { vDSP_destroy_fftsetup(s); }
    void operator()(OpaqueFFTSetupD* s) const { vDSP_destroy_fftsetupD(s); }
};

template <typename T>
using MRVFFTSetupOwner =
    std::unique_ptr<std::remove_pointer_t<std::conditional_t<sizeof(T) == sizeof(float), FFTSetup, FFTSetupD>>,
                    MRVFFTSetupDeleter>;

// A set-up for transforms of up to 2^log2n points; std::bad_alloc when the platform refuses.
template <typename T>
MRVFFTSetupOwner<T> makeFFTSetup(unsigned log2n)
{
    MRVFFTSetupOwner<T> setup;
    if constexpr (sizeof(T) == sizeof(float))
        setup.reset(vDSP_create_fftsetup(log2n, kFFTRadix2));
    else
        setup.reset(vDSP_create_fftsetupD(log2n, kFFTRadix2));
    if (!setup)
        throw std::bad_alloc();
    return setup;
}

// Smallest power of two not below n (n >= 1), and its base-2 logarithm.
inline unsigned log2Ceil(unsigned n)
{
    unsigned log2n = 0;
    while ((1u << log2n) < n)
        ++log2n;
    return log2n;
}
