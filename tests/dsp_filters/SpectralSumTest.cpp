// The spectral multiply-add of the partitioned convolver: every flavour the
// processor runs against a complex sum in long double, for term counts from
// none to a long kernel's and for spectra as short as one vector; the
// flavours of one rounding against each other bit for bit; and the joint and
// lagged sums on every back-end that runs them against each block's own sum.

#include "BackendFixtures.h"
#include "MRVInstructionSets.h"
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

// Plain and dispatched are marked as runnable without asking, while the four vector flavours
// depend on allows() for their own instruction set. The table is rebuilt at each call, so the
// answers are those of the moment.
std::vector<NamedFlavour> flavours()
{
    return {
        {"plain", MRVSpectralSum::accumulatePlain, true},
        {"SSE", MRVSpectralSum::accumulateSse, MRVInstructionSets::allows(MRVBackendKind::SSE41)},
        {"AVX", MRVSpectralSum::accumulateAvx, MRVInstructionSets::allows(MRVBackendKind::AVX)},
        {"FMA", MRVSpectralSum::accumulateFma, MRVInstructionSets::allows(MRVBackendKind::AVXFMA)},
        {"AVX-512", MRVSpectralSum::accumulateAvx512, MRVInstructionSets::allows(MRVBackendKind::AVX512F)},
        {"dispatched", MRVSpectralSum::accumulate, true},
    };
}

// Callers ask for two doubles per complex bin: bin k has its real part at 2k and its imaginary
// part at 2k + 1.
std::vector<double> noise(size_t n, unsigned seed)
{
    std::vector<double> v(n);
    mrvtest::Noise(seed).fill(v.data(), n);
    return v;
}

// Kernel and input spectra of a convolution's joint sums: kernel t, input s
// of both channels.
struct ConvolutionSpectra
{
    // 132 is a multiple of 4 but not of 8, so a loop that takes eight bins at a time ends with
    // four left over.
    static constexpr unsigned kBins = 132;

    // Kernel t has seed 5t + 1 and input s of channel c has seed 700 + 2s + c. The two ranges stay
    // apart up to 140 kernels; kernel 140 would get seed 701 and repeat an input.
    ConvolutionSpectra(unsigned numKernels, unsigned numInputs)
    {
        for (unsigned t = 0; t < numKernels; ++t)
            kernels.push_back(noise(2 * kBins, 5 * t + 1));
        // The push order fixes the layout that input() relies on: input 3 of channel 1 lies at
        // index 7.
        for (unsigned s = 0; s < numInputs; ++s)
            for (unsigned c = 0; c < 2; ++c)
                inputs.push_back(noise(2 * kBins, 700 + 2 * s + c));
    }

    // The pointers reach into vectors owned here, so the object has to outlive every term built
    // from it.
    const double* kernel(unsigned t) const { return kernels[t].data(); }
    const double* input(unsigned s, unsigned c) const { return inputs[2 * s + c].data(); }

    std::vector<std::vector<double>> kernels, inputs;
};
} // namespace

// The accumulators start from noise and not from zero, so a flavour that overwrites its target
// instead of adding to it fails, even with a single term.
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
                    // With 30 terms the seeds run from 1 to 90, clear of the 98 and 99 used for
                    // the starting accumulators.
                    kernels.push_back(noise(2 * numBins, 3 * t + 1));
                    x[0].push_back(noise(2 * numBins, 3 * t + 2));
                    x[1].push_back(noise(2 * numBins, 3 * t + 3));
                }
                // The terms only borrow these buffers, so kernels and x must stay untouched until
                // the last flavour has run.
                for (unsigned t = 0; t < numTerms; ++t)
                    terms.push_back({kernels[t].data(), {x[0][t].data(), x[1][t].data()}});
                const std::vector<double> start[2] = {noise(2 * numBins, 98), noise(2 * numBins, 99)};

                for (const NamedFlavour& flavour : flavours())
                {
                    if (!flavour.supported)
                        continue;
                    SCOPED_TRACE(testing::Message() << flavour.name << ", " << channels << " channels, " << numBins
                                                    << " bins, " << numTerms << " terms");
                    // Each flavour gets a fresh copy of the same start, or it would add to the sum
                    // of the one before it.
                    std::vector<double> acc[2] = {start[0], start[1]};
                    double* const accumulators[2] = {acc[0].data(), acc[1].data()};
                    flavour.run(accumulators, channels, terms.data(), numTerms, numBins);
                    // Both channels are checked even when one is summed. The tolerance grows with
                    // the term count, from 1e-13 with no terms to 3.1e-12 with 30, since each
                    // added product may round.
                    for (unsigned c = 0; c < 2; ++c)
                        for (unsigned k = 0; k < numBins; ++k)
                        {
                            // Neither factor is conjugated: an input bin of 1 + 2i with a kernel
                            // bin of 3 + 4i adds -5 + 10i.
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

// The fused flavours round alike, and so do the unfused ones and the plain
// code they follow.
TEST(SpectralSum, FlavoursOfOneRoundingGiveTheSameBits)
{
    using MRVInstructionSets::allows;
    // Each label reads as other against reference. One flag decides for the pair as a whole, so
    // neither side runs when it is false.
    const struct
    {
        const char* name;
        Flavour reference, other;
        bool supported;
    } pairs[] = {
        {"FMA against AVX-512", MRVSpectralSum::accumulateAvx512, MRVSpectralSum::accumulateFma,
         allows(MRVBackendKind::AVX512F)},
        {"SSE against plain", MRVSpectralSum::accumulatePlain, MRVSpectralSum::accumulateSse,
         allows(MRVBackendKind::SSE41)},
        {"AVX against plain", MRVSpectralSum::accumulatePlain, MRVSpectralSum::accumulateAvx,
         allows(MRVBackendKind::AVX)},
    };
    // An odd term count leaves a remainder for code that takes terms in groups of two or four.
    constexpr unsigned kBins = ConvolutionSpectra::kBins, kTerms = 15;
    const ConvolutionSpectra spectra(kTerms, kTerms);
    std::vector<MRVSpectralSum::Term> terms;
    for (unsigned t = 0; t < kTerms; ++t)
        terms.push_back({spectra.kernel(t), {spectra.input(t, 0), spectra.input(t, 1)}});
    for (const auto& pair : pairs)
    {
        if (!pair.supported)
            continue;
        for (unsigned channels : {1u, 2u})
            for (unsigned numBins : {4u, 8u, kBins})
            {
                // The buffers hold all 132 bins even when only 4 or 8 are summed, so the
                // comparison also covers the bins past numBins, which both flavours have to treat
                // alike.
                std::vector<double> reference[2] = {noise(2 * kBins, 5), noise(2 * kBins, 6)};
                std::vector<double> other[2] = {reference[0], reference[1]};
                double* const referenceAcc[2] = {reference[0].data(), reference[1].data()};
                double* const otherAcc[2] = {other[0].data(), other[1].data()};
                pair.reference(referenceAcc, channels, terms.data(), kTerms, numBins);
                pair.other(otherAcc, channels, terms.data(), kTerms, numBins);
                // The vectors are compared double by double with no tolerance, so a difference in
                // the last place is enough to fail.
                for (unsigned c = 0; c < 2; ++c)
                    ASSERT_EQ(reference[c], other[c])
                        << pair.name << ", " << channels << " channels, " << numBins << " bins, channel " << c;
            }
    }
}

// The joint and lagged sums on each back-end, against accumulate() on it.
class JointSpectralSum : public mrvtest::OnEveryBackend
{
protected:
    // A skip in the base class only returns from its own SetUp, so IsSkipped() is needed to keep
    // this one from going on to a second skip. hasJoint() is asked after the base has done its
    // set-up.
    void SetUp() override
    {
        OnEveryBackend::SetUp();
        if (!IsSkipped() && !MRVSpectralSum::hasJoint())
            GTEST_SKIP() << "the joint sums run where FMA does";
    }
};

TEST_P(JointSpectralSum, TheJointSumIsEachBlocksOwnSumBitForBit)
{
    // The highest input read is that of the last block's last term, kMaxJointBlocks - 1 + 13,
    // which the kTerms + kMaxJointBlocks inputs made below cover.
    constexpr unsigned kBins = ConvolutionSpectra::kBins, kTerms = 14;
    // Blocks share inputs as a convolution's do: block j, term t reads input j + t.
    const ConvolutionSpectra spectra(kTerms, kTerms + MRVSpectralSum::kMaxJointBlocks);
    const auto input = [&](unsigned s, unsigned c) { return spectra.input(s, c); };

    for (unsigned channels : {1u, 2u})
        for (unsigned blocks = 1; blocks <= MRVSpectralSum::kMaxJointBlocks; ++blocks)
            for (unsigned numTerms : {0u, 1u, kTerms})
            {
                SCOPED_TRACE(testing::Message() << channels << " channels, " << blocks << " blocks, " << numTerms
                                                << " terms");
                std::vector<MRVSpectralSum::JointTerm> joint(numTerms);
                for (unsigned t = 0; t < numTerms; ++t)
                {
                    joint[t].h = spectra.kernel(t);
                    // Block 2 at term 3 reads input 5, the same buffer that block 1 reads at term
                    // 4. Entries of x for blocks past the count are left unfilled.
                    for (unsigned j = 0; j < blocks; ++j)
                        for (unsigned c = 0; c < 2; ++c)
                            joint[t].x[j][c] = input(j + t, c);
                }
                std::vector<std::vector<double>> together, alone;
                for (unsigned k = 0; k < 2 * blocks; ++k)
                    together.push_back(noise(2 * kBins, 900 + k));
                // The copy has to be taken before the joint call, so that both ways of summing
                // start from the same values.
                alone = together;
                // Only the first blocks rows are set below; the rest hold no valid pointers.
                double* acc[MRVSpectralSum::kMaxJointBlocks][2];
                for (unsigned j = 0; j < blocks; ++j)
                    for (unsigned c = 0; c < 2; ++c)
                        acc[j][c] = together[2 * j + c].data();
                MRVSpectralSum::accumulateJoint(acc, blocks, channels, joint.data(), numTerms, kBins);

                // The reference is one accumulate() call per block, with the terms that the joint
                // call saw for that block.
                for (unsigned j = 0; j < blocks; ++j)
                {
                    std::vector<MRVSpectralSum::Term> terms;
                    for (unsigned t = 0; t < numTerms; ++t)
                        terms.push_back({spectra.kernel(t), {input(j + t, 0), input(j + t, 1)}});
                    double* const own[2] = {alone[2 * j].data(), alone[2 * j + 1].data()};
                    MRVSpectralSum::accumulate(own, channels, terms.data(), numTerms, kBins);
                }
                // With one channel this also demands that the second channel's accumulators are
                // the same after both ways.
                for (unsigned k = 0; k < 2 * blocks; ++k)
                    ASSERT_EQ(together[k], alone[k]) << "block " << k / 2 << " channel " << k % 2;
            }
}

// Block 0 pairs input t with kernel t, and block 1 pairs input t with kernel t - 1. With three
// terms, block 0 sums h0 x0 + h1 x1 + h2 x2 and block 1 sums h0 x1 + h1 x2.
TEST_P(JointSpectralSum, TheLaggedSumIsBothBlocksOwnSumsBitForBit)
{
    constexpr unsigned kBins = ConvolutionSpectra::kBins, kTerms = 13;
    const ConvolutionSpectra spectra(kTerms, kTerms);
    const auto input = [&](unsigned t, unsigned c) { return spectra.input(t, c); };

    for (unsigned channels : {1u, 2u})
        for (unsigned numTerms : {0u, 1u, 2u, kTerms})
        {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << numTerms << " terms");
            // shifted has one entry fewer than terms. With no term or one it stays empty, and
            // block 1 has to keep its starting values.
            std::vector<MRVSpectralSum::Term> terms, shifted;
            for (unsigned t = 0; t < numTerms; ++t)
            {
                terms.push_back({spectra.kernel(t), {input(t, 0), input(t, 1)}});
                if (t > 0) // block 1: each input with the kernel before
                    shifted.push_back({spectra.kernel(t - 1), {input(t, 0), input(t, 1)}});
            }
            std::vector<std::vector<double>> together, alone;
            for (unsigned k = 0; k < 4; ++k)
                together.push_back(noise(2 * kBins, 900 + k));
            alone = together;
            // Two rows are filled, one per block; initialisation sets any further rows to null.
            double* const acc[MRVSpectralSum::kMaxJointBlocks][2] = {{together[0].data(), together[1].data()},
                                                                     {together[2].data(), together[3].data()}};
            // The lagged call gets block 0's terms alone and has to find block 1's pairing from
            // them, which is why no shifted list is passed.
            MRVSpectralSum::accumulateLagged(acc, channels, terms.data(), numTerms, kBins);

            double* const own0[2] = {alone[0].data(), alone[1].data()};
            double* const own1[2] = {alone[2].data(), alone[3].data()};
            MRVSpectralSum::accumulate(own0, channels, terms.data(), numTerms, kBins);
            MRVSpectralSum::accumulate(own1, channels, shifted.data(), unsigned(shifted.size()), kBins);
            for (unsigned k = 0; k < 4; ++k)
                ASSERT_EQ(together[k], alone[k]) << "block " << k / 2 << " channel " << k % 2;
        }
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(JointSpectralSum);
