// Kernel preparation, the dispatch and the plain flavour.
#include "MRVSpectralSum.h"

#include "MRVCPUDetect.h"

namespace MRVSpectralSum
{
void prepareKernel(const double* bins, double* prepared, unsigned numBins)
{
    double* even = prepared;
    double* odd = prepared + 2 * numBins;
    for (unsigned k = 0; k < numBins; ++k)
    {
        even[2 * k] = even[2 * k + 1] = bins[2 * k];
        odd[2 * k] = -bins[2 * k + 1];
        odd[2 * k + 1] = bins[2 * k + 1];
    }
}

namespace
{
using Flavour = void (*)(double*, const Term*, unsigned, unsigned);

Flavour best()
{
    if (MRVCPUDetect::hasUsableAVX512F())
        return accumulateAvx512;
    if (MRVCPUDetect::instrset_detect() >= 7 && MRVCPUDetect::hasFMA3())
        return accumulateFma;
    return accumulatePlain;
}

const Flavour active = best();
} // namespace

void accumulate(double* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    active(acc, terms, numTerms, numBins);
}

void accumulatePlain(double* acc, const Term* terms, unsigned numTerms, unsigned numBins)
{
    constexpr unsigned kStretch = 16; // bins kept in locals across the terms
    for (unsigned first = 0; first < numBins; first += kStretch)
    {
        const unsigned count = numBins - first < kStretch ? numBins - first : kStretch;
        double sum[2 * kStretch];
        for (unsigned i = 0; i < 2 * count; ++i)
            sum[i] = acc[2 * first + i];
        for (unsigned t = 0; t < numTerms; ++t)
        {
            const double* x = terms[t].x + 2 * first;
            const double* even = terms[t].h + 2 * first;
            const double* odd = terms[t].h + 2 * numBins + 2 * first;
            for (unsigned i = 0; i < 2 * count; i += 2)
            {
                sum[i] += x[i] * even[i] + x[i + 1] * odd[i];
                sum[i + 1] += x[i + 1] * even[i + 1] + x[i] * odd[i + 1];
            }
        }
        for (unsigned i = 0; i < 2 * count; ++i)
            acc[2 * first + i] = sum[i];
    }
}
} // namespace MRVSpectralSum
