/*
 * Maps each FFT step to the single- or double-precision vDSP routine, chosen by overload on the
 * setup, split-complex or sample type. FFTData creates and destroys the setups; the transforms
 * pack real input with ctoz, run realForward or realInverse, and unpack with ztoc, while complex
 * data goes straight to complex(). Nothing here scales, so the callers correct vDSP's factors.
 */
#pragma once

// The platform FFT routines under one overloaded name per step, so the
// transform code is written once for both precisions.

#include "Accelerate.h"

namespace vMRV_FFT::platform
{
// The unnamed pointer only selects the precision, as log2n alone cannot; its value is not used.
inline FFTSetup createSetup(unsigned int log2n, float*) { return vDSP_create_fftsetup(log2n, kFFTRadix2); }
inline FFTSetupD createSetup(unsigned int log2n, double*) { return vDSP_create_fftsetupD(log2n, kFFTRadix2); }
inline void destroySetup(FFTSetup s) { vDSP_destroy_fftsetup(s); }
inline void destroySetup(FFTSetupD s) { vDSP_destroy_fftsetupD(s); }

// A real signal of 2h values read as h pairs: even samples to re, odd to im.
inline void ctoz(const float* in, const DSPSplitComplex& z, unsigned int h)
{
    // The interleaved stride counts scalars, so 2 means adjacent pairs: [1, 2, 3, 4] with h = 2
    // gives re = [1, 3] and im = [2, 4].
    vDSP_ctoz(reinterpret_cast<const DSPComplex*>(in), 2, &z, 1, h);
}
inline void ctoz(const double* in, const DSPDoubleSplitComplex& z, unsigned int h)
{
    vDSP_ctozD(reinterpret_cast<const DSPDoubleComplex*>(in), 2, &z, 1, h);
}
inline void ztoc(const DSPSplitComplex& z, float* out, unsigned int h)
{
    vDSP_ztoc(&z, 1, reinterpret_cast<DSPComplex*>(out), 2, h);
}
inline void ztoc(const DSPDoubleSplitComplex& z, double* out, unsigned int h)
{
    vDSP_ztocD(&z, 1, reinterpret_cast<DSPDoubleComplex*>(out), 2, h);
}

// Works in place on z. log2n belongs to the full real length, twice the number of pairs in z.
inline void realForward(FFTSetup s, const DSPSplitComplex& z, const DSPSplitComplex& temp, unsigned int log2n)
{
    vDSP_fft_zript(s, &z, 1, &temp, log2n, kFFTDirection_Forward);
}
inline void realForward(FFTSetupD s, const DSPDoubleSplitComplex& z, const DSPDoubleSplitComplex& temp,
                        unsigned int log2n)
{
    vDSP_fft_zriptD(s, &z, 1, &temp, log2n, kFFTDirection_Forward);
}
inline void realInverse(FFTSetup s, const DSPSplitComplex& in, const DSPSplitComplex& out,
                        const DSPSplitComplex& temp, unsigned int log2n)
{
    vDSP_fft_zropt(s, &in, 1, &out, 1, &temp, log2n, kFFTDirection_Inverse);
}
inline void realInverse(FFTSetupD s, const DSPDoubleSplitComplex& in, const DSPDoubleSplitComplex& out,
                        const DSPDoubleSplitComplex& temp, unsigned int log2n)
{
    vDSP_fft_zroptD(s, &in, 1, &out, 1, &temp, log2n, kFFTDirection_Inverse);
}
inline void complex(FFTSetup s, const DSPSplitComplex& in, const DSPSplitComplex& out, const DSPSplitComplex& temp,
                    unsigned int log2n, FFTDirection direction)
{
    vDSP_fft_zopt(s, &in, 1, &out, 1, &temp, log2n, direction);
}
inline void complex(FFTSetupD s, const DSPDoubleSplitComplex& in, const DSPDoubleSplitComplex& out,
                    const DSPDoubleSplitComplex& temp, unsigned int log2n, FFTDirection direction)
{
    vDSP_fft_zoptD(s, &in, 1, &out, 1, &temp, log2n, direction);
}
} // namespace vMRV_FFT::platform
