// Both cuts in one pass against the same cuts run one after the other, on
// every back-end (each runs its own flavour of the pass): every output
// sample bit for bit, across blocks of every length around the passes'
// chunks of four, eight and 64, with equal and unequal section counts, each
// bank mix (bank A alone, bank B alone, blended) and a design change whose
// fades and order ramp take the separate path for a while.
#include "BackendFixtures.h"
#include "MRVCutCascade.h"
#include "MRVVSButterworth.h"
#include "Noise.h"
#include "RealtimeSanitizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr unsigned kBlock = 512;

struct CascadeCase
{
    const char* name;
    double highOrder, lowOrder; // 4: bank A alone; 1 and 5: bank B alone; fractions blend
    double highFreq, lowFreq;
};

// A high cut and a low cut with the same design and history.
struct CutPair
{
    CutPair(const CascadeCase& c)
        : high(context(), MRVVSButterworth::lowPass), low(context(), MRVVSButterworth::highPass)
    {
        design(c.highFreq, c.highOrder, c.lowFreq, c.lowOrder);
    }

    static MRVAudioContext context() { return {kBlock, kRate, std::make_shared<MRVResetter>(), 2}; }

    void design(double highFreq, double highOrder, double lowFreq, double lowOrder)
    {
        high.design(highFreq, highOrder);
        low.design(lowFreq, lowOrder);
    }

    MRVVSButterworth high, low;
};

// Runs blocks cycling through lengths; after a third of the signal a new design.
void render(CutPair& pair, bool onePass, std::vector<float> (&signal)[2], const std::vector<unsigned>& lengths)
{
    size_t start = 0;
    bool redesigned = false;
    for (unsigned b = 0; start < signal[0].size(); ++b)
    {
        if (!redesigned && start >= signal[0].size() / 3)
        {
            pair.design(9000, 6.75, 140, 3.0);
            redesigned = true;
        }
        const unsigned n = unsigned(std::min<size_t>(lengths[b % lengths.size()], signal[0].size() - start));
        float* channels[2] = {signal[0].data() + start, signal[1].data() + start};
        if (onePass)
        {
            pair.high.processCascade(pair.low, channels, 2, n);
        }
        else
        {
            pair.high.processChannels(channels, 2, n);
            pair.low.processChannels(channels, 2, n);
        }
        start += n;
    }
}

// The flavour each back-end runs.
MRVCutCascade::Flavour expectedFlavour(MRVBackendKind kind)
{
    switch (kind)
    {
    case MRVBackendKind::AVX512F: return MRVCutCascade::processAvx512;
    case MRVBackendKind::AVX2FMA:
    case MRVBackendKind::AVXFMA: return MRVCutCascade::processFma;
    case MRVBackendKind::AVX: return MRVCutCascade::processAvx;
    default: return MRVCutCascade::processSse2;
    }
}

class CutCascade : public ::testing::TestWithParam<std::tuple<mrvtest::Backend, CascadeCase>>
{
protected:
    void SetUp() override
    {
        const mrvtest::Backend& backend = std::get<0>(GetParam());
        if (!mrvtest::runsHere(backend) || !vMRV_vSSETestInit(backend.level, backend.fma))
            GTEST_SKIP() << "this processor does not run the " << backend.name << " back-end";
    }
    void TearDown() override { vMRV_wrapperReset(); }
};
} // namespace

TEST_P(CutCascade, OnePassIsBitIdenticalToCutsInTurn)
{
    ASSERT_EQ(MRVCutCascade::flavour(), expectedFlavour(std::get<0>(GetParam()).kind));
    const CascadeCase c = std::get<1>(GetParam());
    for (const std::vector<unsigned>& lengths : {std::vector<unsigned>{512}, std::vector<unsigned>{64},
                                                 std::vector<unsigned>{1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 63, 65, 100,
                                                                       512}})
    {
        std::vector<float> reference[2] = {mrvtest::noise(48000, 3), mrvtest::noise(48000, 4)};
        for (float& v : reference[1])
            v *= 8.0f; // past full scale
        std::vector<float> onePass[2] = {reference[0], reference[1]};
        CutPair separate(c), joined(c);
        render(separate, false, reference, lengths);
        render(joined, true, onePass, lengths);
        for (unsigned ch = 0; ch < 2; ++ch)
        {
            const auto [ours, theirs] = std::mismatch(onePass[ch].begin(), onePass[ch].end(), reference[ch].begin(),
                                                      [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; });
            EXPECT_TRUE(ours == onePass[ch].end())
                << c.name << ", channel " << ch << ", blocks of " << lengths.size() << " lengths from " << lengths[0]
                << ": sample " << (ours - onePass[ch].begin()) << " is " << *ours << ", in turn " << *theirs;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, CutCascade,
    ::testing::Combine(::testing::ValuesIn(mrvtest::kBackends),
                       ::testing::Values(CascadeCase{"steepest", 8.0, 8.0, 14000, 60},
                                         CascadeCase{"bankA", 4.0, 4.0, 6000, 200},
                                         CascadeCase{"bankB", 5.0, 1.0, 3000, 500},
                                         CascadeCase{"blend", 7.5, 2.25, 12000, 90},
                                         CascadeCase{"unequal", 2.0, 8.0, 5000, 40},
                                         CascadeCase{"blendAndB", 4.5, 5.0, 8000, 300})),
    [](const ::testing::TestParamInfo<std::tuple<mrvtest::Backend, CascadeCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class CutCascadeRealtime : public mrvtest::OnEveryBackend
{
};

TEST_P(CutCascadeRealtime, OnePassAllocatesNothing)
{
    CutPair pair({"steepest", 8.0, 8.0, 14000, 60});
    std::vector<float> signal[2] = {mrvtest::noise(kBlock, 5), mrvtest::noise(kBlock, 6)};
    float* channels[2] = {signal[0].data(), signal[1].data()};
    for (int block = 0; block < 16; ++block) // past the first design's fades
        pair.high.processCascade(pair.low, channels, 2, kBlock);
    mrvtest::RealtimeScope realtime;
    pair.high.processCascade(pair.low, channels, 2, kBlock);
}

MRV_INSTANTIATE_ON_EVERY_BACKEND(CutCascadeRealtime);
