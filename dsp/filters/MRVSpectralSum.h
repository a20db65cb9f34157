#pragma once
// Sums of products of spectra, the multiply-add of partitioned convolution:
// acc += Σ x_t · h_t bin by bin, over spectra in FFTW's interleaved bins
// layout (re, im pairs). Each stretch of the accumulator stays in registers
// while every term is added, so it is read and written once per sum instead
// of once per term. The kernel side comes prepared (prepareKernel) so a
// product needs no shuffles of the kernel. Runs the widest kernel the
// processor supports (AVX-512F, AVX with FMA, else plain code); the results
// differ between them only in rounding. Any thread; allocates nothing; the
// caller owns every array.

namespace MRVSpectralSum
{
struct Term
{
    const double* x; // numBins interleaved bins
    const double* h; // a prepared kernel spectrum of numBins bins
};

// 4 · numBins values: each bin (re, im) of bins becomes (re, re) in the first
// half and (−im, im) in the second.
void prepareKernel(const double* bins, double* prepared, unsigned numBins);

// acc (numBins interleaved bins) += Σ terms[t].x · terms[t].h. numBins is a
// multiple of 4.
void accumulate(double* acc, const Term* terms, unsigned numTerms, unsigned numBins);

// The flavours, each compiled for its own instruction set.
void accumulatePlain(double* acc, const Term* terms, unsigned numTerms, unsigned numBins);
void accumulateFma(double* acc, const Term* terms, unsigned numTerms, unsigned numBins);
void accumulateAvx512(double* acc, const Term* terms, unsigned numTerms, unsigned numBins);
} // namespace MRVSpectralSum
