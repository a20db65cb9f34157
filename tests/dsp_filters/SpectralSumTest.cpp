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
using Flavour = MRVSpectralSum::Flavour;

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
    for (unsigned channels : {1u, 2u})
        for (unsigned numBins : {4u, 132u})
            for (unsigned numTerms : {0u, 1u, 2u, 30u})
            {
                std::vector<std::vector<double>> kernels;
                std::vector<std::vector<double>> x[2];
                std::vector<MRVSpectralSum::Term> terms;
                for (unsigned t = 0; t < numTerms; ++t)
                {
                    kernels.push_back(noise(2 * numBins, 3 * t + 1));
                    x[0].push_back(noise(2 * numBins, 3 * t + 2));
                    x[1].push_back(noise(2 * numBins, 3 * t + 3));
                }
                for (unsigned t = 0; t < numTerms; ++t)
                    terms.push_back({kernels[t].data(), {x[0][t].data(), x[1][t].data()}});
                const std::vector<double> start[2] = {noise(2 * numBins, 98), noise(2 * numBins, 99)};

                for (const NamedFlavour& flavour : flavours())
                {
                    if (!flavour.supported)
                        continue;
                    SCOPED_TRACE(testing::Message() << flavour.name << ", " << channels << " channels, " << numBins
                                                    << " bins, " << numTerms << " terms");
                    std::vector<double> acc[2] = {start[0], start[1]};
                    double* const accumulators[2] = {acc[0].data(), acc[1].data()};
                    flavour.run(accumulators, channels, terms.data(), numTerms, numBins);
                    for (unsigned c = 0; c < 2; ++c)
                        for (unsigned k = 0; k < numBins; ++k)
                        {
                            std::complex<long double> expected(start[c][2 * k], start[c][2 * k + 1]);
                            for (unsigned t = 0; c < channels && t < numTerms; ++t)
                                expected += std::complex<long double>(x[c][t][2 * k], x[c][t][2 * k + 1])
                                          * std::complex<long double>(kernels[t][2 * k], kernels[t][2 * k + 1]);
                            // A channel past the count stays as it was.
                            ASSERT_NEAR(acc[c][2 * k], double(expected.real()), 1e-13 * (numTerms + 1))
                                << "channel " << c << " bin " << k;
                            ASSERT_NEAR(acc[c][2 * k + 1], double(expected.imag()), 1e-13 * (numTerms + 1))
                                << "channel " << c << " bin " << k;
                        }
                }
            }
}
