#pragma once
// Stateless block convolver: every call filters n + K - 1 input samples into
// n outputs, in direct form for short calls and by FFT overlap-add for long
// ones; the switch point is fixed when the kernel is loaded.

#include "MRVArray.h"
#include "MRVFFT.h"

#include <cstdint>
#include <memory>

template <typename T>
class MRVFFTConvolver
{
public:
    // maxKernelLength K0 >= 1: frames of N = the smallest power of two >= 2 K0. Throws std::bad_alloc.
    explicit MRVFFTConvolver(unsigned maxKernelLength);

    // length <= K0. asCorrelation: out[j] = sum in[j + u] kernel[u]; otherwise
    // true convolution, out[j] = sum in[j + u] kernel[K - 1 - u].
    void setKernel(const T* kernel, unsigned length, bool asCorrelation);

    // in holds n + K - 1 samples; writes n outputs. Allocates nothing.
    void process(const T* in, T* out, unsigned n);

    // The two forms process() chooses between, same contract; for measurements and checks.
    void processDirect(const T* in, T* out, unsigned n);
    void processFFT(const T* in, T* out, unsigned n);

    unsigned getFrameSize() const { return mN; }
    unsigned getKernelLength() const { return mK; }
    int32_t getThreshold() const { return mThreshold; }

private:
    void transformFrame();

    unsigned mN;
    unsigned mB;
    unsigned mLog2N;
    unsigned mK = 0;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, T>> mForward;
    std::unique_ptr<vMRV_FFT::FFTData<vMRV_FFT::Real, T>> mInverse;
    MRVArray<T> mDirectKernel;
    MRVArray<T> mFrame;
    MRVArray<T> mKernelReal, mKernelImag;
    T mKernelDC = 0, mKernelNyquist = 0;
    MRVArray<T> mFrameReal, mFrameImag;
    unsigned mLeadingZeros = 0;
    int32_t mThreshold = 0;
    MRVArray<T> mRing;
    unsigned mRingWrite = 0;
    unsigned mRingRead = 0;
};

extern template class MRVFFTConvolver<float>;
extern template class MRVFFTConvolver<double>;
