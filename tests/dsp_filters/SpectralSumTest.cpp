// The spectral multiply-add of the partitioned convolver: every flavour the
// processor runs against a complex sum in long double, for term counts from
// none to a long kernel's and for spectra as short as one vector.

#include "MRVCPUDetect.h"
#include "MRVSpectralSum.h"
#include "Noise.h"

#include <gtest/gtest.h>

#include <complex>
#include <vector>

namespace
{
using Flavour = void (*)(double*, const MRVSpectralSum::Term*, unsigned, unsigned);

struct NamedFlavour
{
    const char* name;
    Flavour run;
    bool supported;
};

std::vector<NamedFlavour> flavours()
{
    return {
        {"plain", MRVSpectralSum::accumulatePlain, true},
        {"FMA", MRVSpectralSum::accumulateFma, MRVCPUDetect::instrset_detect() >= 7 && MRVCPUDetect::hasFMA3()},
        {"AVX-512", MRVSpectralSum::accumulateAvx512, MRVCPUDetect::hasUsableAVX512F()},
        {"dispatched", MRVSpectralSum::accumulate, true},
    };
}

std::vector<double> noise(size_t n, unsigned seed)
{
    std::vector<double> v(n);
    mrvtest::Noise(seed).fill(v.data(), n);
    return v;
}
} // namespace

TEST(SpectralSum, EveryFlavourIsTheComplexSumOfProducts)
{
    for (unsigned numBins : {4u, 132u})
        for (unsigned numTerms : {0u, 1u, 2u, 30u})
        {
            std::vector<std::vector<double>> x, kernels, prepared;
            for (unsigned t = 0; t < numTerms; ++t)
            {
                x.push_back(noise(2 * numBins, 3 * t + 1));
                kernels.push_back(noise(2 * numBins, 3 * t + 2));
                prepared.emplace_back(4 * numBins);
                MRVSpectralSum::prepareKernel(kernels[t].data(), prepared[t].data(), numBins);
            }
            std::vector<MRVSpectralSum::Term> terms;
            for (unsigned t = 0; t < numTerms; ++t)
                terms.push_back({x[t].data(), prepared[t].data()});
            const std::vector<double> start = noise(2 * numBins, 99);

            std::vector<std::complex<long double>> expected(numBins);
            for (unsigned k = 0; k < numBins; ++k)
            {
                expected[k] = {start[2 * k], start[2 * k + 1]};
                for (unsigned t = 0; t < numTerms; ++t)
                    expected[k] += std::complex<long double>(x[t][2 * k], x[t][2 * k + 1])
                                 * std::complex<long double>(kernels[t][2 * k], kernels[t][2 * k + 1]);
            }

            for (const NamedFlavour& flavour : flavours())
            {
                if (!flavour.supported)
                    continue;
                SCOPED_TRACE(testing::Message() << flavour.name << ", " << numBins << " bins, " << numTerms << " terms");
                std::vector<double> acc = start;
                flavour.run(acc.data(), terms.data(), numTerms, numBins);
                for (unsigned k = 0; k < numBins; ++k)
                {
                    ASSERT_NEAR(acc[2 * k], double(expected[k].real()), 1e-13 * (numTerms + 1)) << "bin " << k;
                    ASSERT_NEAR(acc[2 * k + 1], double(expected[k].imag()), 1e-13 * (numTerms + 1)) << "bin " << k;
                }
            }
        }
}
