// The active back-end at start-up, the management functions, the per-class
// frame operations and the denormal guard.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "BackendFixtures.h"
#include "MRVDazFtzSentry.h"
#include "simd/MRVAVX.h"
#include "simd/MRVAVX2FMA.h"
#include "simd/MRVAVX512F.h"
#include "simd/MRVAVXFMA.h"
#include "simd/MRVSSE41.h"

using namespace mrvtest;

namespace
{
// What static initialisation had installed before any ordinary static object
// of this program was built (and so before main).
const std::type_info* const classBeforeMain = vMRV_simd ? &typeid(*vMRV_simd) : nullptr;
// Copied as a number because later tests replace the back-end object; 0 means that none was
// installed.
const unsigned alignmentBeforeMain = vMRV_simd ? vMRV_simd->getAlignment() : 0;

// Saves MXCSR when built and writes it back on every exit from the scope, including the early
// return of a failed ASSERT.
struct CsrScope
{
    unsigned saved = _mm_getcsr();
    ~CsrScope() { _mm_setcsr(saved); }
};

// Puts back the back-end chosen at load time after a test replaced it.
struct BackendScope
{
    // Runs in the destructor so that a failed ASSERT cannot leave a test's back-end active for the
    // tests after it.
    ~BackendScope() { vMRV_wrapperReset(); }
};

// The last entry that runs here wins, so kBackends must be ordered from weakest to strongest, and
// at least one entry must run.
const Backend& bestBackendHere()
{
    const Backend* best = nullptr;
    for (const Backend& b : kBackends)
        if (runsHere(b))
            best = &b;
    return *best;
}

TEST(StartUp, BestBackendIsInstalledBeforeMain)
{
    // Must come first: the comparisons below dereference this pointer.
    ASSERT_NE(classBeforeMain, nullptr) << vMRV_startupError();
    EXPECT_TRUE(vMRV_hasBackend());
    const Backend& best = bestBackendHere();
    // A second object of the expected class, built only so that the dynamic types can be compared.
    std::unique_ptr<MRVSIMD> expected(GetSIMDFor(best.level, best.fma));
    EXPECT_EQ(*classBeforeMain, typeid(*expected)) << "this processor runs " << best.name;
    EXPECT_EQ(alignmentBeforeMain, best.alignment);
    if (MRVCPUDetect::hasUsableAVX512F())
    {
        EXPECT_EQ(*classBeforeMain, typeid(MRVAVX512F));
        EXPECT_EQ(alignmentBeforeMain, 64u);
    }
    else
        std::cout << "[ NOTE     ] no usable AVX-512F here; installed: " << best.name << "\n";
}

// The listing shows in the log which back-ends the per-backend tests covered on this machine.
TEST(StartUp, ListsTheBackendsThisProcessorRuns)
{
    std::cout << "[ NOTE     ] back-ends exercised here:";
    int count = 0;
    for (const Backend& b : kBackends)
        if (runsHere(b))
            std::cout << ' ' << b.name, ++count;
    std::cout << "\n";
    EXPECT_GE(count, 1) << "the library needs at least SSE4.1";
}

TEST(StartUp, GetSIMDForFollowsTheTableWithoutLookingAtTheProcessor)
{
    EXPECT_EQ(GetSIMDFor(4, true), nullptr);
    EXPECT_EQ(GetSIMDFor(0, false), nullptr);
    // The objects are only built and cast, with no operation run on them, so this also works where
    // the processor lacks their instructions. Level 9 without FMA must give AVX, level 10 with FMA
    // the AVX-512F class.
    const std::unique_ptr<MRVSIMD> avx(GetSIMDFor(9, false)), best(GetSIMDFor(10, true)), sse(GetSIMDFor(6, true)),
        avxfma(GetSIMDFor(7, true)), avx2(GetSIMDFor(8, true));
    EXPECT_NE(dynamic_cast<MRVAVX*>(avx.get()), nullptr);
    EXPECT_NE(dynamic_cast<MRVAVX512F*>(best.get()), nullptr);
    EXPECT_NE(dynamic_cast<MRVSSE41*>(sse.get()), nullptr);
    EXPECT_NE(dynamic_cast<MRVAVXFMA*>(avxfma.get()), nullptr);
    EXPECT_NE(dynamic_cast<MRVAVX2FMA*>(avx2.get()), nullptr);
}

TEST(StartUp, TestInitReplacesOrRefuses)
{
    BackendScope restore;
    // Kept only to compare addresses: a refused call must leave the very same object installed,
    // not an equal new one.
    const MRVSIMD* before = vMRV_simd.get();
    EXPECT_FALSE(vMRV_vSSETestInit(4, false)) << "below level 5 there is nothing to install";
    EXPECT_FALSE(vMRV_vSSETestInit(0, true));
    EXPECT_EQ(vMRV_simd.get(), before);
    EXPECT_FALSE(vMRV_vSSETestInit(MRVCPUDetect::instrset_detect() + 1, false)) << "above this processor's level";
    EXPECT_EQ(vMRV_simd.get(), before);
    // The refusal for missing FMA can be seen only on a processor without it.
    if (!MRVCPUDetect::hasFMA3())
    {
        EXPECT_FALSE(vMRV_vSSETestInit(7, true));
        EXPECT_EQ(vMRV_simd.get(), before);
    }

    ASSERT_TRUE(vMRV_vSSETestInit(5, false));
    EXPECT_NE(dynamic_cast<MRVSSE41*>(vMRV_simd.get()), nullptr);
    EXPECT_EQ(vMRV_alignment(), 16u);
    if (MRVCPUDetect::instrset_detect() >= 7)
    {
        ASSERT_TRUE(vMRV_vSSETestInit(7, false));
        EXPECT_NE(dynamic_cast<MRVAVX*>(vMRV_simd.get()), nullptr);
        EXPECT_EQ(vMRV_alignment(), 32u);
    }
}

TEST(StartUp, WrapperResetInstallsAFreshObjectOfTheLoadTimeClass)
{
    // The type_info outlives the object it was taken from, so the reference stays valid after the
    // back-end is replaced.
    const std::type_info& loaded = typeid(*vMRV_simd);
    // Switches to SSE4.1 first, so that on a better processor the reset has something to undo.
    ASSERT_TRUE(vMRV_vSSETestInit(5, false));
    ASSERT_TRUE(vMRV_wrapperReset());
    EXPECT_EQ(typeid(*vMRV_simd), loaded);
}

class Frame : public PerBackend
{
};

TEST_P(Frame, ConstantsOfTheClass)
{
    const Backend& b = GetParam();
    EXPECT_EQ(simd->getAlignment(), b.alignment);
    // The null pointer only selects the float or double overload.
    EXPECT_EQ(simd->getNumParallel(static_cast<const float*>(nullptr)), b.lanesFloat);
    EXPECT_EQ(simd->getNumParallel(static_cast<const double*>(nullptr)), b.lanesDouble);
    // Bit 15 (0x8000) is flush-to-zero, bit 6 (0x40) is denormals-are-zero.
    EXPECT_EQ(simd->getDAZFTZMask(), 0x8040);

    alignas(64) static double buffer[32];
    // Start of the 64-aligned buffer plus 32 bytes: aligned for the 16- and 32-byte back-ends, not
    // for the 64-byte one.
    const auto* at32 = reinterpret_cast<const double*>(reinterpret_cast<uintptr_t>(buffer) + 32);
    EXPECT_TRUE(simd->getIsAligned(buffer));
    EXPECT_EQ(simd->getIsAligned(at32), b.alignment <= 32) << "a multiple of 32 but not of 64";
    EXPECT_FALSE(simd->getIsAligned(buffer + 1));
    EXPECT_FALSE(simd->getIsAligned(reinterpret_cast<const float*>(buffer) + 1));
    // Address zero is a multiple of every alignment, so null counts as aligned.
    EXPECT_TRUE(simd->getIsAligned(static_cast<const float*>(nullptr)));
}

TEST_P(Frame, ControlRegister)
{
    CsrScope restore;
    // Gives 0xFF80. Switching both modes on must then give 0xFFC0, and switching them off 0x7F80:
    // off clears FTZ too, although it was set at the start.
    _mm_setcsr(0x1F80 | 0x6000 | 0x8000); // round toward zero, FTZ on, DAZ off
    const long start = simd->getCSR();
    EXPECT_EQ(start, long(_mm_getcsr()));
    simd->setDAZFTZ(true);
    EXPECT_EQ(simd->getCSR(), start | 0x8040) << "both set, every other bit kept";
    simd->setDAZFTZ(true);
    EXPECT_EQ(simd->getCSR(), start | 0x8040);
    simd->setDAZFTZ(false);
    EXPECT_EQ(simd->getCSR(), start & ~0x8040L);
    simd->setCSR(start | (long(1) << 40));
    EXPECT_EQ(simd->getCSR(), start) << "only the low 32 bits are written";
    simd->setCSR(simd->getCSR() | simd->getDAZFTZMask());
    EXPECT_EQ(simd->getCSR(), start | 0x8040);
}

MRV_INSTANTIATE_PER_BACKEND(Frame);

// Counts the guard's register writes on top of the active back-end.
struct CountingBackend : MRVSSE41
{
    // Mutable because setCSR is const in the interface.
    mutable int writes = 0;
    void setCSR(long v) const override
    {
        ++writes;
        // Still writes the register, so the tests can check its real value as well as the count.
        MRVSSE41::setCSR(v);
    }
};

// Puts a counting back-end in place of the active one for each test and moves the original object
// back afterwards.
struct SentryFixture : testing::Test
{
    void SetUp() override
    {
        previous = std::move(vMRV_simd);
        vMRV_simd = std::make_unique<CountingBackend>();
    }
    void TearDown() override { vMRV_simd = std::move(previous); }
    // The cast relies on SetUp having installed a CountingBackend.
    int writes() const { return static_cast<CountingBackend&>(*vMRV_simd).writes; }

    // As a member it restores MXCSR when the fixture is destroyed, which is after TearDown.
    CsrScope restoreCsr;
    std::unique_ptr<MRVSIMD> previous;
};

TEST_F(SentryFixture, WritesNothingWhenBothModesAreOn)
{
    // With both modes already on, the guard must skip the write on entry and the one on exit. The
    // direct _mm_setcsr calls bypass the counter.
    _mm_setcsr(0x1F80 | 0x8040);
    {
        vMRV_dazftzSentry guard;
        EXPECT_EQ(_mm_getcsr(), 0x1F80u | 0x8040u);
    }
    EXPECT_EQ(writes(), 0);
    EXPECT_EQ(_mm_getcsr(), 0x1F80u | 0x8040u);
}

TEST_F(SentryFixture, SetsBothAndRestoresTheWholeRegister)
{
    _mm_setcsr(0x1F80 | 0x8000); // FTZ only
    {
        vMRV_dazftzSentry guard;
        EXPECT_EQ(_mm_getcsr(), 0x1F80u | 0x8040u);
        _mm_setcsr(_mm_getcsr() | 0x6000); // a change inside the scope is undone too
    }
    // One write on entry to add DAZ, one on exit to put back the saved value.
    EXPECT_EQ(writes(), 2);
    EXPECT_EQ(_mm_getcsr(), 0x1F80u | 0x8000u);
}
} // namespace
