// The FFT set-up handles and the vDSP-like transform entry points.

#include "Fourier.h"

#include "SplitFft.h"

#include <new>

using mrv::accelerate::SplitFft;

namespace
{
// A set-up handle is a SplitFft of the handle's precision.
SplitFft<float>* engine(FFTSetup setup) { return reinterpret_cast<SplitFft<float>*>(setup); }
// Overloading on the handle type lets each entry point write engine(setup) and get the matching
// precision. The cast checks nothing, so a handle must come from the create function of its own
// precision. A null handle stays null, which runnable relies on.
SplitFft<double>* engine(FFTSetupD setup) { return reinterpret_cast<SplitFft<double>*>(setup); }

// log2n is the largest exponent the set-up will accept, not a fixed length: 10 stands for up to
// 1024 points.
template <typename T>
SplitFft<T>* create(vDSP_Length log2n, FFTRadix radix)
{
    // The range test must come before the cast to unsigned below, which could otherwise turn a
    // huge length into a small one that looks valid.
    if (radix != kFFTRadix2 || log2n > kFFTMaxLog2n)
        return nullptr;
    try
    {
        // release() hands ownership to the caller's handle; the matching destroy function deletes
        // it.
        return SplitFft<T>::create(unsigned(log2n)).release();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr; // a C-style handle reports failure as null
    }
}

// A null set-up or a length beyond the set-up's makes the call do nothing.
template <typename T>
bool runnable(const SplitFft<T>* fft, vDSP_Length log2n)
{
    // The null test comes first so that log2n() is not called through a null pointer. A set-up
    // made for 10 accepts 10 and below and refuses 11.
    return fft != nullptr && log2n <= fft->log2n();
}

// Split is a separate parameter because the single and double split structs are distinct types
// that share only the member names realp and imagp. One stride serves both the real and the
// imaginary array. Passing the same struct as a and c makes the call in place.
template <typename T, typename Split>
void complexTransform(SplitFft<T>* fft, const Split* a, vDSP_Stride ia, const Split* c, vDSP_Stride ic,
                      vDSP_Length log2n, FFTDirection direction)
{
    // Any direction other than kFFTDirection_Forward is treated as inverse. On refusal the output
    // is left as it was, and the caller gets no error.
    if (runnable(fft, log2n))
        fft->complex(a->realp, a->imagp, ia, c->realp, c->imagp, ic, unsigned(log2n),
                     direction == kFFTDirection_Forward);
}

template <typename T, typename Split>
void realTransform(SplitFft<T>* fft, const Split* a, vDSP_Stride ia, const Split* c, vDSP_Stride ic,
                   vDSP_Length log2n, FFTDirection direction)
{
    // A real transform also refuses log2n 0: that is a single real value, with no pair to divide
    // between the real and imaginary arrays. The complex transform does accept 0.
    if (!runnable(fft, log2n) || log2n == 0)
        return;
    // The direction selects separate engine methods here, where the complex path passes a flag;
    // any value but forward takes the inverse branch.
    if (direction == kFFTDirection_Forward)
        fft->realForward(a->realp, a->imagp, ia, c->realp, c->imagp, ic, unsigned(log2n));
    else
        fft->realInverse(a->realp, a->imagp, ia, c->realp, c->imagp, ic, unsigned(log2n));
}
} // namespace

// Returns null for a radix other than 2, a length above kFFTMaxLog2n or failed allocation. The
// transforms accept that null and do nothing.
FFTSetup vDSP_create_fftsetup(vDSP_Length log2n, FFTRadix radix)
{
    return reinterpret_cast<FFTSetup>(create<float>(log2n, radix));
}
FFTSetupD vDSP_create_fftsetupD(vDSP_Length log2n, FFTRadix radix)
{
    return reinterpret_cast<FFTSetupD>(create<double>(log2n, radix));
}
// Deleting null has no effect, so a handle from a failed create may be passed. The cast restores
// the real type, which delete needs to run the right destructor.
void vDSP_destroy_fftsetup(FFTSetup setup) { delete engine(setup); }
void vDSP_destroy_fftsetupD(FFTSetupD setup) { delete engine(setup); }

void vDSP_fft_zop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                  vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction)
{
    complexTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
void vDSP_fft_zopD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA, const DSPDoubleSplitComplex* C,
                   vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction)
{
    complexTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
// The unnamed temporary buffer is ignored, so this computes the same as vDSP_fft_zop and the
// buffer may be null. The other entry points ending in t or tD ignore theirs too.
void vDSP_fft_zopt(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                   vDSP_Stride IC, const DSPSplitComplex*, vDSP_Length log2n, FFTDirection direction)
{
    complexTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
void vDSP_fft_zoptD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex*, vDSP_Length log2n,
                    FFTDirection direction)
{
    complexTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
// In place: C and IC are passed as both source and destination, so the input is overwritten.
void vDSP_fft_zip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                  FFTDirection direction)
{
    complexTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
void vDSP_fft_zipD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction)
{
    complexTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
void vDSP_fft_zipt(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex*,
                   vDSP_Length log2n, FFTDirection direction)
{
    complexTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
void vDSP_fft_ziptD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex*,
                    vDSP_Length log2n, FFTDirection direction)
{
    complexTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
// The real counterpart of vDSP_fft_zop: same argument order, but with log2n 0 it writes nothing.
void vDSP_fft_zrop(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                   vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction)
{
    realTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
void vDSP_fft_zropD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                    const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n, FFTDirection direction)
{
    realTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
void vDSP_fft_zropt(FFTSetup setup, const DSPSplitComplex* A, vDSP_Stride IA, const DSPSplitComplex* C,
                    vDSP_Stride IC, const DSPSplitComplex*, vDSP_Length log2n, FFTDirection direction)
{
    realTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
void vDSP_fft_zroptD(FFTSetupD setup, const DSPDoubleSplitComplex* A, vDSP_Stride IA,
                     const DSPDoubleSplitComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex*, vDSP_Length log2n,
                     FFTDirection direction)
{
    realTransform(engine(setup), A, IA, C, IC, log2n, direction);
}
// In place through the same helper as vDSP_fft_zrop, so forward and inverse both replace C's
// contents.
void vDSP_fft_zrip(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                   FFTDirection direction)
{
    realTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
void vDSP_fft_zripD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC, vDSP_Length log2n,
                    FFTDirection direction)
{
    realTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
void vDSP_fft_zript(FFTSetup setup, const DSPSplitComplex* C, vDSP_Stride IC, const DSPSplitComplex*,
                    vDSP_Length log2n, FFTDirection direction)
{
    realTransform(engine(setup), C, IC, C, IC, log2n, direction);
}
void vDSP_fft_zriptD(FFTSetupD setup, const DSPDoubleSplitComplex* C, vDSP_Stride IC,
                     const DSPDoubleSplitComplex*, vDSP_Length log2n, FFTDirection direction)
{
    realTransform(engine(setup), C, IC, C, IC, log2n, direction);
}

// The signal is a plain array with no stride, not a split pair, and scale is handed to the engine
// with it. This bypasses realTransform, so the test for log2n 0 is repeated here and in the three
// functions below.
void vDSP_fft_zropD_real(FFTSetupD setup, const double* signal, const DSPDoubleSplitComplex* spectrum,
                         vDSP_Length log2n, double scale)
{
    SplitFft<double>* fft = engine(setup);
    if (runnable(fft, log2n) && log2n != 0)
        fft->realForwardSignal(signal, spectrum->realp, spectrum->imagp, unsigned(log2n), scale);
}

// The arguments follow the data flow: spectrum in, signal out, the reverse of the forward call.
void vDSP_fft_zropD_inverse_real(FFTSetupD setup, const DSPDoubleSplitComplex* spectrum, double* signal,
                                 vDSP_Length log2n, double scale)
{
    SplitFft<double>* fft = engine(setup);
    if (runnable(fft, log2n) && log2n != 0)
        fft->realInverseSignal(spectrum->realp, spectrum->imagp, signal, unsigned(log2n), scale);
}

// The cast views the bins as a flat run of doubles, so DSPDoubleComplex must stay a pair of
// doubles without padding.
void vDSP_fft_zropD_bins(FFTSetupD setup, const double* signal, DSPDoubleComplex* bins, vDSP_Length log2n)
{
    SplitFft<double>* fft = engine(setup);
    if (runnable(fft, log2n) && log2n != 0)
        fft->realForwardBins(signal, reinterpret_cast<double*>(bins), unsigned(log2n));
}

// bins is not const, unlike the spectrum of vDSP_fft_zropD_inverse_real: a complex-to-real plan
// may overwrite its input, so callers should not rely on the bins afterwards. There is no scale
// argument either.
void vDSP_fft_zropD_inverse_bins(FFTSetupD setup, DSPDoubleComplex* bins, double* signal, vDSP_Length log2n)
{
    SplitFft<double>* fft = engine(setup);
    if (runnable(fft, log2n) && log2n != 0)
        fft->realInverseBins(reinterpret_cast<double*>(bins), signal, unsigned(log2n));
}
