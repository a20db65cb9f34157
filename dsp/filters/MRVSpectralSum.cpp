// The dispatch and the plain flavour.
#include "MRVSpectralSum.h"

#include "MRVInstructionSets.h"

namespace MRVSpectralSum
{
namespace
{
// The widest flavour the instruction-set ceiling allows, asked per call.
Flavour widest()
{
    // The first allowed set wins, so the tests must stay ordered from widest to narrowest.
    if (MRVInstructionSets::allows(MRVBackendKind::AVX512F))
        return accumulateAvx512;
    if (MRVInstructionSets::allows(MRVBackendKind::AVXFMA))
        return accumulateFma;
    if (MRVInstructionSets::allows(MRVBackendKind::AVX))
        return accumulateAvx;
    if (MRVInstructionSets::allows(MRVBackendKind::SSE41))
        return accumulateSse;
    return accumulatePlain;
}
} // namespace

void accumulate(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms, unsigned numBins)
{
    widest()(acc, numChannels, terms, numTerms, numBins);
}

// AVX-512F is not asked about here, although the joint and lagged sums prefer it when it is
// allowed.
bool hasJoint() { return MRVInstructionSets::allows(MRVBackendKind::AVXFMA); }

void accumulateJoint(double* const (*acc)[2], unsigned numBlocks, unsigned numChannels, const JointTerm* terms,
                     unsigned numTerms, unsigned numBins)
{
    // There is no plain fallback: the else branch runs FMA code without testing for it, so callers
    // must have checked hasJoint() first.
    if (MRVInstructionSets::allows(MRVBackendKind::AVX512F))
        accumulateJointAvx512(acc, numBlocks, numChannels, terms, numTerms, numBins);
    else
        accumulateJointFma(acc, numBlocks, numChannels, terms, numTerms, numBins);
}

void accumulateLagged(double* const (*acc)[2], unsigned numChannels, const Term* terms, unsigned numTerms,
                      unsigned numBins)
{
    if (MRVInstructionSets::allows(MRVBackendKind::AVX512F))
        accumulateLaggedAvx512(acc, numChannels, terms, numTerms, numBins);
    else
        accumulateLaggedFma(acc, numChannels, terms, numTerms, numBins);
}

void accumulatePlain(double* const* acc, unsigned numChannels, const Term* terms, unsigned numTerms,
                     unsigned numBins)
{
    // The last stretch may be shorter: 20 bins run as 16 and then 4.
    constexpr unsigned kStretch = 16; // bins kept in locals across the terms
    for (unsigned c = 0; c < numChannels; ++c)
        for (unsigned first = 0; first < numBins; first += kStretch)
        {
            const unsigned count = numBins - first < kStretch ? numBins - first : kStretch;
            double sum[2 * kStretch];
            // Starting from the accumulator's present value adds the terms to it one by one in
            // order. The AVX-512 flavour sums from zero and adds the accumulator last, so its
            // rounding can differ.
            for (unsigned i = 0; i < 2 * count; ++i)
                sum[i] = acc[c][2 * first + i];
            for (unsigned t = 0; t < numTerms; ++t)
            {
                const double* x = terms[t].x[c] + 2 * first;
                const double* h = terms[t].h + 2 * first;
                for (unsigned i = 0; i < 2 * count; i += 2)
                {
                    // Complex product per bin: x = (1, 2) and h = (3, 4) add 3 - 8 = -5 to the
                    // real part and 4 + 6 = 10 to the imaginary part. The two products are
                    // combined before they join the sum, and regrouping them would change the
                    // rounding.
                    sum[i] += x[i] * h[i] - x[i + 1] * h[i + 1];
                    sum[i + 1] += x[i] * h[i + 1] + x[i + 1] * h[i];
                }
            }
            // Written once per stretch, after all terms; with no terms the accumulators get their
            // own values back.
            for (unsigned i = 0; i < 2 * count; ++i)
                acc[c][2 * first + i] = sum[i];
        }
}
} // namespace MRVSpectralSum
