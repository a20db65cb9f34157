#pragma once
// Sums of products of spectra, the multiply-add of partitioned convolution:
// acc_c += Σ_t x_t,c · h_t bin by bin for one or two channels c, over spectra
// in FFTW's interleaved bins layout (re, im pairs). Each stretch of the
// accumulators stays in registers while every term is added, and each
// kernel stretch is read once for both channels, so the sum streams its
// inputs once and writes the accumulators once. Runs the widest flavour the
// instruction-set ceiling allows (AVX-512F, AVX with FMA, AVX, SSE4.1),
// asked per call. The fused flavours give the same bits, and the unfused
// ones those of the plain code, the scalar model; the two groups differ in
// rounding. Any thread; allocates nothing; the caller owns every array.

namespace MRVSpectralSum
{
struct Term
{
    const double* h; // numBins interleaved kernel bins
    const double* x[2]; // the channels' numBins interleaved bins (x[1] unused for one channel)
};

// acc[c] (numBins interleaved bins) += Σ terms[t].x[c] · terms[t].h for
// channels c < numChannels (1 or 2). numBins is a multiple of 4.
void accumulate(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins);

// The most output blocks whose sums run jointly.
constexpr unsigned kMaxJointBlocks = 4;

struct JointTerm
{
    const double* h;
    const double* x[kMaxJointBlocks][2]; // block j's channels (x[j][1] unused for one channel)
};

// Whether accumulateJoint and accumulateLagged may run now (a fused flavour:
// the instruction-set ceiling allows FMA). Asked per call by their callers.
bool hasJoint();

// acc[j][c] += Σ terms[t].x[j][c] · terms[t].h for blocks j < numBlocks
// (at most kMaxJointBlocks) and channels c < numChannels, each bit for bit
// as accumulate() sums it. The blocks run together bin stretch by bin
// stretch, so a spectrum that several blocks read comes from the cache
// after the first. Only where hasJoint().
void accumulateJoint(double* const (*acc)[2], unsigned numBlocks, unsigned numChannels, const JointTerm* terms,
                     unsigned numTerms, unsigned numBins);

// acc[0][c] += Σ terms[t].x[c] · terms[t].h, bit for bit as accumulate()
// sums it, and acc[1][c] += Σ over t >= 1 of terms[t].x[c] · terms[t − 1].h:
// the second block pairs each input with the kernel of the term before, as
// consecutive partitions of a convolution do one block later. Each input
// and kernel register is read once for both. Only where hasJoint().
void accumulateLagged(double* const (*acc)[2], unsigned numChannels, const Term* terms, unsigned numTerms,
                      unsigned numBins);

// The flavours, each compiled for its own instruction set.
using Flavour = void (*)(double* const*, unsigned, const Term*, unsigned, unsigned);
void accumulatePlain(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms,
                     unsigned numBins);
void accumulateSse(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins);
void accumulateAvx(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins);
void accumulateFma(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins);
void accumulateAvx512(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms,
                      unsigned numBins);
void accumulateJointAvx512(double* const (*acc)[2], unsigned numBlocks, unsigned numChannels, const JointTerm* terms,
                           unsigned numTerms, unsigned numBins);
void accumulateLaggedAvx512(double* const (*acc)[2], unsigned numChannels, const Term* terms, unsigned numTerms,
                            unsigned numBins);
void accumulateJointFma(double* const (*acc)[2], unsigned numBlocks, unsigned numChannels, const JointTerm* terms,
                        unsigned numTerms, unsigned numBins);
void accumulateLaggedFma(double* const (*acc)[2], unsigned numChannels, const Term* terms, unsigned numTerms,
                         unsigned numBins);
} // namespace MRVSpectralSum
