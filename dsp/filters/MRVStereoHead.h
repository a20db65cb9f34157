#pragma once
// The direct convolution of two channels with one kernel, for the direct
// convolver's hot loop: each input sample is broadcast against kernel
// vectors, read from a table of every eight-tap window of the zero-padded
// kernel, each 64 bytes from the next, so no load straddles a cache line
// where the table is aligned (loads that straddle lines, one per tap and
// vector in the tap-by-tap scheme, bound that scheme at half the
// multiply-add rate) and each step's window is a fixed stride from the last;
// both channels share each kernel load.
// Blocks of 16 outputs (8 in SSE2). With AVX-512F even and odd taps sum
// apart, so eight chains of multiply-adds run at once, differing from
// vDSP_convD_fused's chain in the last bits; elsewhere four registers per
// channel give eight chains with one sum per output, each the bits of
// vDSP_convD_fused's chain on that back-end (fused with FMA, else rounding
// product and sum as vDSP_convD). Audio thread once prepared; allocates
// nothing after construction; owns its windows.

#include "MRVArray.h"

class MRVStereoHead
{
public:
    // For kernels of up to maxLength taps.
    explicit MRVStereoHead(unsigned maxLength);

    // c_ch[k] = Σ over p < length of a_ch[k + p]·h[length − 1 − p] for k < the
    // returned count, the largest multiple of the block (16, or 8 on the
    // SSE4.1 back-end) up to n (0 for a length that is not a multiple of 8 or
    // above maxLength); the caller computes the rest. a_ch holds count +
    // length − 1 values.
    // Re-copies the kernel when it differs from the last one seen. Inputs
    // a_ch[i] outside [from, to) count as zeros, and the steps that would take
    // them are skipped (a partitioned convolver's head sums the current block's
    // inputs and the block before apart).
    unsigned process(const double* a0, const double* a1, const double* h, unsigned length, double* c0, double* c1,
                     unsigned n, unsigned from = 0, unsigned to = ~0u);

private:
    void prepare(const double* h, unsigned length);

    unsigned mMaxLength;
    unsigned mLength = 0;
    MRVArray<double> mKernel; // the taps the windows were made from
    MRVArray<double> mWindows; // window u at 8 u: the zero-padded kernel's taps u … u + 7
};

// The loops, each compiled for its own instruction sets: outputs [0, n) in
// blocks of 16 (8 for SSE2), n a multiple of the block, length a multiple of
// 8; window u of the zero-padded kernel at windows + 8 u (padded tap v is
// h[v − 16]); only inputs a_ch[i] with from <= i < to.
void mrvStereoHeadAvx512(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                         double* c1, unsigned n, unsigned from, unsigned to);
void mrvStereoHeadFma(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                      double* c1, unsigned n, unsigned from, unsigned to);
void mrvStereoHeadAvx(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                      double* c1, unsigned n, unsigned from, unsigned to);
void mrvStereoHeadSse2(const double* a0, const double* a1, const double* windows, unsigned length, double* c0,
                       double* c1, unsigned n, unsigned from, unsigned to);
