/*
 * Filters a block either by sliding the taps over the input or by multiplying the spectra of
 * half-filled frames and adding their overlaps. setKernel() has to run first: it prepares the
 * taps, the kernel spectrum, the padding and the threshold that process() consults. In the FFT
 * form processFFT() fills mFrame, transformFrame() leaves the filtered frame in one half of mRing,
 * and the previous frame's tail is added from the other half. These work buffers are members, so
 * one instance cannot serve two calls at once.
 */
#include "MRVFFTConvolver.h"

#include "Accelerate.h"
#include "MRVBackend.h"
#include "MRVFFTConvolverThreshold.h"
#include "MRVPowerOfTwo.h"

#include <algorithm>
#include <cstring>

namespace
{
// The platform routines by element type.
void convolve(const float* a, const float* f, float* c, unsigned n, unsigned p) { vDSP_conv(a, 1, f, 1, c, 1, n, p); }
void convolve(const double* a, const double* f, double* c, unsigned n, unsigned p) { vDSP_convD(a, 1, f, 1, c, 1, n, p); }

void realTransform(FFTSetup s, float* re, float* im, unsigned log2n, FFTDirection d)
{
    const DSPSplitComplex z{re, im};
    vDSP_fft_zrip(s, &z, 1, log2n, d);
}
void realTransform(FFTSetupD s, double* re, double* im, unsigned log2n, FFTDirection d)
{
    const DSPDoubleSplitComplex z{re, im};
    vDSP_fft_zripD(s, &z, 1, log2n, d);
}

// Real signal of 2h values <-> h split pairs (even samples, odd samples).
void toSplit(const float* x, float* re, float* im, unsigned h)
{
    // The stride on the interleaved side counts scalars, so 2 means adjacent pairs: x = 1, 2, 3, 4
    // with h = 2 gives re = 1, 3 and im = 2, 4.
    const DSPSplitComplex z{re, im};
    vDSP_ctoz(reinterpret_cast<const DSPComplex*>(x), 2, &z, 1, h);
}
void toSplit(const double* x, double* re, double* im, unsigned h)
{
    const DSPDoubleSplitComplex z{re, im};
    vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(x), 2, &z, 1, h);
}
void fromSplit(float* re, float* im, float* x, unsigned h)
{
    const DSPSplitComplex z{re, im};
    vDSP_ztoc(&z, 1, reinterpret_cast<DSPComplex*>(x), 2, h);
}
void fromSplit(double* re, double* im, double* x, unsigned h)
{
    const DSPDoubleSplitComplex z{re, im};
    vDSP_ztocD(&z, 1, reinterpret_cast<DSPDoubleComplex*>(x), 2, h);
}
} // namespace

// N >= 2 K0 makes B >= K0, so B samples convolved with K taps span at most N - 1 values and cannot
// wrap around in the circular transform. K0 = 100 gives N = 256 and B = 128. Later initialisers
// read mN and mB, so those two must stay declared first.
template <typename T>
MRVFFTConvolver<T>::MRVFFTConvolver(unsigned maxKernelLength)
    : mN(1u << log2Ceil(2 * std::max(maxKernelLength, 1u))),
      mB(mN / 2),
      mLog2N(log2Ceil(mN)),
      mForward(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, T>>(mN)),
      mInverse(std::make_unique<vMRV_FFT::FFTData<vMRV_FFT::Real, T>>(mN)),
      mDirectKernel(mB, true),
      mFrame(mN, true),
      mKernelReal(mN, true),
      mKernelImag(mN, true),
      mFrameReal(mN, true),
      mFrameImag(mN, true),
      mRing(2 * mN, true)
{
}

template <typename T>
void MRVFFTConvolver<T>::setKernel(const T* kernel, unsigned length, bool asCorrelation)
{
    mK = length;
    std::copy(kernel, kernel + length, mDirectKernel.data());
    if (!asCorrelation)
        std::reverse(mDirectKernel.data(), mDirectKernel.data() + length);

    // The FFT path convolves, so the correlation kernel is the one reversed there.
    T* fftKernel = mFrame.data();
    std::copy(kernel, kernel + length, fftKernel);
    std::fill(fftKernel + length, fftKernel + mN, T(0));
    if (asCorrelation)
        std::reverse(fftKernel, fftKernel + length);
    // This padding puts the first wanted sum at y[B - 1] for every K, the last value of frame 0's
    // lower half. B = 128 and K = 100 give 28; a length above B would wrap the unsigned
    // difference.
    mLeadingZeros = mB - length;

    // True DFT: the platform's forward real transform returns twice it.
    toSplit(fftKernel, mKernelReal.data(), mKernelImag.data(), mB);
    realTransform(mForward->mSetup, mKernelReal.data(), mKernelImag.data(), mLog2N, kFFTDirection_Forward);
    for (unsigned k = 0; k < mB; ++k)
    {
        mKernelReal[k] *= T(0.5);
        mKernelImag[k] *= T(0.5);
    }
    // Bin 0 packs two real values (DC, Nyquist); they are multiplied apart.
    mKernelDC = mKernelReal[0];
    mKernelNyquist = mKernelImag[0];
    // A factor of 1 + 0i lets the product run over all B bins and leave bin 0, already multiplied
    // by then, unchanged.
    mKernelReal[0] = T(1);
    mKernelImag[0] = T(0);

    std::fill(fftKernel, fftKernel + mN, T(0)); // the frame's upper half must stay zero
    mThreshold = fftConvolverThreshold<T>(mB, length);
}

template <typename T>
void MRVFFTConvolver<T>::process(const T* in, T* out, unsigned n)
{
    if (n == 0)
        return;
    if (fftConvolverUsesDirect(n, mThreshold))
        processDirect(in, out, n);
    else
        processFFT(in, out, n);
}

template <typename T>
void MRVFFTConvolver<T>::processDirect(const T* in, T* out, unsigned n)
{
    // With a positive filter stride the platform routine correlates, out[j] = sum in[j + u] f[u],
    // which is why setKernel() stores the taps reversed for true convolution.
    convolve(in, mDirectKernel.data(), out, n, mK);
}

template <typename T>
void MRVFFTConvolver<T>::transformFrame()
{
    // The old write offset is needed before it moves: old + B is the upper half of the preceding
    // frame, its overlap. The write offset itself alternates between 0 and N.
    mRingRead = mRingWrite + mB;
    mRingWrite = (mRingWrite + mN) % (2 * mN);

    T* re = mFrameReal.data();
    T* im = mFrameImag.data();
    toSplit(mFrame.data(), re, im, mB);
    realTransform(mForward->mSetup, re, im, mLog2N, kFFTDirection_Forward);
    for (unsigned k = 0; k < mB; ++k)
    {
        re[k] *= T(0.5);
        im[k] *= T(0.5);
    }
    // A complex product would mix the packed pair: (a, b) times (c, d) gives ac - bd as its real
    // part, where ac and bd are wanted separately.
    re[0] *= mKernelDC;
    im[0] *= mKernelNyquist;
    MRVSplitComplex<T> frame{re, im};
    const MRVSplitComplex<T> kernel{mKernelReal.data(), mKernelImag.data()};
    vMRV_simd->zvMul(&frame, &kernel, mB);
    realTransform(mInverse->mSetup, re, im, mLog2N, kFFTDirection_Inverse);

    T* result = mRing.data() + mRingWrite;
    fromSplit(re, im, result, mB);
    // The unscaled inverse returns N times the signal.
    const T scale = T(1) / T(mN);
    for (unsigned k = 0; k < mN; ++k)
        result[k] *= scale;
}

template <typename T>
void MRVFFTConvolver<T>::processFFT(const T* in, T* out, unsigned n)
{
    // Without this, n = 0 would still give one frame for B >= 2, and frame 0 writes out[0].
    if (n == 0)
        return;
    // The stream s is B - K zeros followed by the n + K - 1 input samples; frame f
    // holds s[fB, fB + B). out[j] = y[j + B - 1] for y = s * kernel.
    const long long inputLength = static_cast<long long>(n) + mK - 1;
    // The stream has n + B - 1 samples, so this is that count over B, rounded up. B = 8 and n = 10
    // give 3 frames, yielding 1, 8 and 1 outputs.
    const unsigned numFrames = (n + mB - 1 + mB - 1) / mB;
    unsigned produced = 0;
    for (unsigned f = 0; f < numFrames; ++f)
    {
        // Samples of the stream outside the input are zeros.
        T* frame = mFrame.data();
        // start is the frame's position in the input, negative inside the padding. With B = 8, K =
        // 5 and n = 10 there are 14 input samples and 3 padding zeros: frame 0 takes 3 zeros and
        // in[0..4], frame 1 in[5..12], frame 2 in[13] and 7 zeros.
        const long long start = static_cast<long long>(f) * mB - mLeadingZeros;
        const long long lo = std::clamp(-start, 0LL, static_cast<long long>(mB));
        const long long hi = std::clamp(inputLength - start, lo, static_cast<long long>(mB));
        std::fill(frame, frame + lo, T(0));
        std::copy(in + start + lo, in + start + hi, frame + lo);
        std::fill(frame + hi, frame + mB, T(0));
        transformFrame();

        const T* current = mRing.data() + mRingWrite;
        if (f == 0)
        {
            // Nothing precedes frame 0, so this sum is complete without an overlap. Skipping the
            // addition also keeps the tail a former call left in mRing out of the result.
            out[produced++] = current[mB - 1];
            continue;
        }
        const T* previous = mRing.data() + mRingRead;
        const unsigned count = std::min(mB, n - produced);
        for (unsigned k = 0; k < count; ++k)
            out[produced + k] = current[k] + previous[k];
        produced += count;
    }
}

// The member bodies are in this source file, so only the types instantiated here can be linked.
template class MRVFFTConvolver<float>;
template class MRVFFTConvolver<double>;
