// Instruction-set detection on recorded CPUID/XGETBV values, and the choice of
// back-end for every row of the choice table.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "MRVBackend.h"
#include "MRVCPUDetect.h"

namespace
{
// A processor described by its CPUID leaves and XCR0.
struct FakeCpu : MRVCpuidSource
{
    // Keyed by leaf and subleaf. A pair with no entry reads as value-initialised registers, so a
    // test sets just the leaves it cares about.
    std::map<std::pair<uint32_t, uint32_t>, MRVCpuidRegs> leaves;
    uint64_t xcr0 = 0;

    MRVCpuidRegs cpuid(uint32_t leaf, uint32_t sub) const override
    {
        // The lookup uses find rather than operator[], because this const method must not add
        // entries.
        auto it = leaves.find({leaf, sub});
        return it == leaves.end() ? MRVCpuidRegs{} : it->second;
    }
    // The register index is ignored: whichever extended control register is asked for, the answer
    // is xcr0.
    uint64_t xgetbv(uint32_t) const override { return xcr0; }

    // Creates the entry on first use and returns a reference, so cases can set or clear single
    // bits in place.
    MRVCpuidRegs& leaf(uint32_t l, uint32_t sub = 0) { return leaves[{l, sub}]; }
};

// Everything up to AVX-512F with FMA, enabled by the operating system.
FakeCpu fullCpu()
{
    // The baseline that the tests below take bits away from. Leaf 0 reports 0xD as the highest
    // leaf, which makes leaves 7 and 0xD count.
    FakeCpu c;
    c.leaf(0).eax = 0xD;
    c.leaf(1).edx = 0x3808001u | (1u << 26);
    // In order: SSE3, SSSE3, SSE4.1, SSE4.2 with POPCNT (0x900000 is bits 20 and 23), OSXSAVE, AVX
    // and FMA.
    c.leaf(1).ecx = (1u << 0) | (1u << 9) | (1u << 19) | 0x900000u | (1u << 27) | (1u << 28) | (1u << 12);
    c.leaf(7).ebx = (1u << 5) | (1u << 16);
    // 0xE7 is the x87, SSE and YMM state (bits 0 to 2) plus the three AVX-512 states (bits 5 to
    // 7). Leaf 0xD says what the processor supports, xcr0 what the system enabled; the tests
    // change them separately.
    c.leaf(0xD).eax = 0xE7;
    c.xcr0 = 0xE7;
    return c;
}

// One change to the full processor and the level it must then get. The lambdas capture nothing, so
// they convert to plain function pointers.
struct LevelCase
{
    const char* what;
    void (*change)(FakeCpu&);
    int level;
};

// Rows climb from level 0 to 9. Rows that assign a register drop all its other bits, while rows
// with &= remove one. With leaf 0 reporting 6, the AVX2 bit in leaf 7 is still set but must not
// count, so the level stays 7. Level 9 needs all of bits 5 to 7 in leaf 0xD: 0x27 has just the
// opmask state and gives 8.
const LevelCase kLevels[] = {
    {"no leaf above 0", [](FakeCpu& c) { c.leaf(0).eax = 0; }, 0},
    {"no FXSR", [](FakeCpu& c) { c.leaf(1).edx &= ~(1u << 24); }, 0},
    {"SSE only", [](FakeCpu& c) { c.leaf(1).edx &= ~(1u << 26); }, 1},
    {"SSE2", [](FakeCpu& c) { c.leaf(1).ecx = 0; }, 2},
    {"SSE3", [](FakeCpu& c) { c.leaf(1).ecx = 1; }, 3},
    {"SSSE3", [](FakeCpu& c) { c.leaf(1).ecx = 1 | (1u << 9); }, 4},
    {"SSE4.1", [](FakeCpu& c) { c.leaf(1).ecx = 1 | (1u << 9) | (1u << 19); }, 5},
    {"SSE4.2 without POPCNT", [](FakeCpu& c) { c.leaf(1).ecx = 1 | (1u << 9) | (1u << 19) | (1u << 20); }, 5},
    {"SSE4.2 and POPCNT", [](FakeCpu& c) { c.leaf(1).ecx = 1 | (1u << 9) | (1u << 19) | 0x900000u; }, 6},
    {"AVX without OSXSAVE", [](FakeCpu& c) { c.leaf(1).ecx &= ~(1u << 27); }, 6},
    {"YMM state not enabled", [](FakeCpu& c) { c.xcr0 = 0x3; }, 6},
    {"no AVX bit", [](FakeCpu& c) { c.leaf(1).ecx &= ~(1u << 28); }, 6},
    {"AVX", [](FakeCpu& c) { c.leaf(7).ebx = 0; }, 7},
    {"AVX2 bit beyond the highest leaf", [](FakeCpu& c) { c.leaf(0).eax = 6; }, 7},
    {"AVX2", [](FakeCpu& c) { c.leaf(0xD).eax = 0x7; }, 8},
    {"only the opmask state", [](FakeCpu& c) { c.leaf(0xD).eax = 0x27; }, 8},
    {"state bits beyond the highest leaf", [](FakeCpu& c) { c.leaf(0).eax = 7; }, 8},
    {"AVX-512 state", [](FakeCpu&) {}, 9},
};

TEST(Detection, LevelsFollowTheFeatureBits)
{
    for (const LevelCase& lc : kLevels)
    {
        // A fresh copy for each row keeps one row's change from leaking into the next.
        FakeCpu c = fullCpu();
        lc.change(c);
        EXPECT_EQ(MRVCPUDetect::detectLevel(c), lc.level) << lc.what;
    }
}

TEST(Detection, FmaAndAvx512NeedTheirBitsAndTheOperatingSystem)
{
    FakeCpu c = fullCpu();
    EXPECT_TRUE(MRVCPUDetect::detectFMA3(c));
    EXPECT_TRUE(MRVCPUDetect::detectUsableAVX512F(c));

    FakeCpu noF = fullCpu();
    noF.leaf(7).ebx &= ~(1u << 16);
    EXPECT_EQ(MRVCPUDetect::detectLevel(noF), 9) << "the level test ignores the feature bit";
    EXPECT_FALSE(MRVCPUDetect::detectUsableAVX512F(noF));

    // 0x7 leaves the YMM state enabled but no AVX-512 state. Leaf 0xD still reports 0xE7, so this
    // shows that the enabled state decides, not the supported one.
    FakeCpu noZmmState = fullCpu();
    noZmmState.xcr0 = 0x7;
    EXPECT_FALSE(MRVCPUDetect::detectUsableAVX512F(noZmmState));

    // Without FMA, AVX-512F does not count as usable either, although its own feature bit and
    // state are still there.
    FakeCpu noFma = fullCpu();
    noFma.leaf(1).ecx &= ~(1u << 12);
    EXPECT_FALSE(MRVCPUDetect::detectFMA3(noFma));
    EXPECT_FALSE(MRVCPUDetect::detectUsableAVX512F(noFma));

    // The FMA bit stays set here; clearing the AVX bit alone drops the level to 6.
    FakeCpu sse = fullCpu();
    sse.leaf(1).ecx &= ~(1u << 28);
    EXPECT_FALSE(MRVCPUDetect::detectFMA3(sse)) << "no FMA below level 7";

    // FMA4 and XOP are bits 16 and 11 of extended leaf 0x80000001, and leaf 0x80000000 must report
    // that leaf as present.
    FakeCpu amd = fullCpu();
    amd.leaf(0x80000000u).eax = 0x80000001u;
    amd.leaf(0x80000001u).ecx = (1u << 16) | (1u << 11);
    EXPECT_TRUE(MRVCPUDetect::detectFMA4(amd));
    EXPECT_TRUE(MRVCPUDetect::detectXOP(amd));
    EXPECT_FALSE(MRVCPUDetect::detectFMA4(fullCpu()));
}

struct ChoiceCase
{
    int level;
    bool fma, avx512Usable;
    MRVBackendKind table, installed; // the plain choice table; what start-up installs
};

TEST(Detection, ChoiceTable)
{
    using K = MRVBackendKind;
    // Table and installed differ in one row: level 9 with FMA but no usable AVX-512F installs
    // AVX2FMA instead of AVX512F. Without FMA, levels 7 to 9 all end at AVX.
    const ChoiceCase cases[] = {
        {10, true, true, K::AVX512F, K::AVX512F}, {9, true, true, K::AVX512F, K::AVX512F},
        {9, true, false, K::AVX512F, K::AVX2FMA}, {9, false, true, K::AVX, K::AVX},
        {8, true, false, K::AVX2FMA, K::AVX2FMA}, {8, false, false, K::AVX, K::AVX},
        {7, true, false, K::AVXFMA, K::AVXFMA},   {7, false, false, K::AVX, K::AVX},
        {6, true, false, K::SSE41, K::SSE41},     {6, false, false, K::SSE41, K::SSE41},
        {5, false, false, K::SSE41, K::SSE41},    {4, true, false, K::None, K::None},
        {3, false, false, K::None, K::None},      {0, false, false, K::None, K::None},
    };
    for (const ChoiceCase& c : cases)
    {
        EXPECT_EQ(MRVChooseBackend(c.level, c.fma), c.table) << c.level << " " << c.fma;
        EXPECT_EQ(MRVChooseBackendFor(c.level, c.fma, c.avx512Usable), c.installed) << c.level << " " << c.fma;
    }
}

TEST(Detection, StartUpBelowSse41ThrowsAndLeavesNoBackend)
{
    for (int level : {0, 3, 4})
    {
        // Starts with a back-end in place, so the null check below proves that the failing call
        // emptied the pointer.
        std::unique_ptr<MRVSIMD> p(GetSIMDFor(5, false));
        try
        {
            MRVInstallDefaultSIMD(p, level, false, false);
            ADD_FAILURE() << "level " << level << " did not throw";
        }
        catch (const std::runtime_error& e)
        {
            // The whole text is compared, so rewording the message breaks this test.
            EXPECT_STREQ(e.what(), "vMRV: CPU does not support SSE3");
        }
        EXPECT_EQ(p, nullptr);
    }
    std::unique_ptr<MRVSIMD> p;
    MRVInstallDefaultSIMD(p, 9, true, false);
    EXPECT_EQ(p->getAlignment(), 32u) << "AVX-512 state without a usable AVX-512F runs the AVX2 back-end";
}
} // namespace
