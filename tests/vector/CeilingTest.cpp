// The instruction-set ceiling: what it installs and allows for every back-end,
// that it never raises the choice above the processor's, that the test
// initialisation sets it, and how the environment names it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "BackendFixtures.h"
#include "MRVInstructionSets.h"

using namespace mrvtest;

namespace
{
// Compares enumerator values, so it relies on the kinds being declared from the narrowest to the
// widest.
MRVBackendKind lower(MRVBackendKind a, MRVBackendKind b) { return a < b ? a : b; }

// Puts back load time's ceiling and back-end after a test changed them.
struct CeilingRestore
{
    // As a destructor this also runs when an ASSERT leaves the test early. The variable is removed
    // first, so the reset cannot meet a name that a test left behind.
    ~CeilingRestore()
    {
        ::unsetenv(MRVInstructionSets::kCeilingVariable);
        vMRV_wrapperReset();
    }
};

TEST(Ceiling, EveryBackendInstallsItsOwnClassAndNothingWider)
{
    CeilingRestore restore;
    const MRVBackendKind processor = MRVInstructionSets::processorKind();
    for (const Backend& b : kBackends)
    {
        SCOPED_TRACE(b.name);
        // A request above the processor is cut down to it: on an AVX2FMA processor, asking for
        // AVX512F must give AVX2FMA. The loop therefore needs no skips.
        const MRVBackendKind expected = lower(b.kind, processor);
        EXPECT_EQ(MRVSetBackendCeiling(b.kind), expected);
        EXPECT_EQ(MRVInstructionSets::active(), expected);
        // A freshly built object supplies the class to compare with. The typeid of a dereferenced
        // pointer gives the dynamic class, not MRVSIMD.
        std::unique_ptr<MRVSIMD> reference(MRVMakeBackend(expected));
        EXPECT_EQ(typeid(*vMRV_simd), typeid(*reference));
        // With AVX active, for example, SSE41 and AVX are allowed and the three wider kinds
        // refused.
        for (const Backend& other : kBackends)
            EXPECT_EQ(MRVInstructionSets::allows(other.kind), other.kind <= expected) << other.name;
        EXPECT_FALSE(MRVInstructionSets::allows(MRVBackendKind::None));
    }
}

TEST(Ceiling, TestInitialisationSetsItAndWrapperResetLiftsIt)
{
    CeilingRestore restore;
    // Level 5 without FMA is the SSE41 row of kBackends.
    ASSERT_TRUE(vMRV_vSSETestInit(5, false));
    EXPECT_EQ(MRVInstructionSets::active(), MRVBackendKind::SSE41);
    EXPECT_FALSE(MRVInstructionSets::allows(MRVBackendKind::AVX));
    ASSERT_TRUE(vMRV_wrapperReset());
    EXPECT_EQ(MRVInstructionSets::active(), MRVInstructionSets::processorKind());
}

struct EnvironmentCase
{
    const char* value; // null: unset
    MRVBackendKind ceiling;
};

TEST(Ceiling, TheEnvironmentNamesABackendInAnyCase)
{
    CeilingRestore restore;
    using K = MRVBackendKind;
    // Case is ignored but the whole name must match: "AVX2", a trailing space, an empty value and
    // "None" all leave the ceiling at AVX512F, the widest kind, which restricts nothing.
    const EnvironmentCase cases[] = {
        {nullptr, K::AVX512F}, {"SSE41", K::SSE41},   {"avx", K::AVX},          {"AvxFma", K::AVXFMA},
        {"AVX2FMA", K::AVX2FMA}, {"avx512f", K::AVX512F}, {"", K::AVX512F},     {"AVX2", K::AVX512F},
        {"SSE41 ", K::AVX512F},  {"None", K::AVX512F},
    };
    for (const EnvironmentCase& c : cases)
    {
        SCOPED_TRACE(c.value ? std::string("\"") + c.value + "\"" : std::string("unset"));
        // A null value cannot be passed to setenv, hence the separate branch. The last argument,
        // 1, replaces the value left by the previous case.
        if (c.value)
            ::setenv(MRVInstructionSets::kCeilingVariable, c.value, 1);
        else
            ::unsetenv(MRVInstructionSets::kCeilingVariable);
        MRVInstructionSets::resetCeiling();
        EXPECT_EQ(MRVInstructionSets::ceiling(), c.ceiling);
        // The ceiling keeps the kind that was named even when the processor is below it; only the
        // active kind is limited by both.
        EXPECT_EQ(MRVInstructionSets::active(), lower(c.ceiling, MRVInstructionSets::processorKind()));
    }
}

TEST(Ceiling, NamesAndKindsRoundTrip)
{
    for (const Backend& b : kBackends)
    {
        EXPECT_STREQ(MRVInstructionSets::nameOf(b.kind), b.name);
        EXPECT_EQ(MRVInstructionSets::kindNamed(b.name), b.kind);
    }
}
} // namespace
