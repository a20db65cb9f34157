#pragma once

#include <cstdint>

#include "MRVExport.h"

// What one CPUID query returns.
struct MRVCpuidRegs
{
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};

// Where detection reads the processor from: the real CPUID and XGETBV
// instructions in the library, recorded values in tests.
class MRVCpuidSource
{
public:
    virtual ~MRVCpuidSource() = default;
    virtual MRVCpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) const = 0;
    virtual uint64_t xgetbv(uint32_t index) const = 0;
};

// The running processor.
class MRVHostCpuid final : public MRVCpuidSource
{
public:
    MRVCpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) const override;
    uint64_t xgetbv(uint32_t index) const override;
};

// Instruction-set detection. Levels: 0 none, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3,
// 5 SSE4.1, 6 SSE4.2 + POPCNT, 7 AVX with OS support, 8 AVX2, 9 AVX-512 state.
namespace MRVCPUDetect
{
// Cached detection of the running processor (CPUID runs once per process).
MRV_EXPORT int instrset_detect();
MRV_EXPORT bool hasFMA3();
MRV_EXPORT bool hasFMA4();
MRV_EXPORT bool hasXOP();
// Whether AVX-512F instructions really execute here: the feature bit, the
// operating system's enabled state for opmask and all ZMM registers, and FMA3.
// The level-9 test alone checks none of that.
MRV_EXPORT bool hasUsableAVX512F();

// The same tests on any source, uncached.
MRV_EXPORT int detectLevel(const MRVCpuidSource& cpu);
MRV_EXPORT bool detectFMA3(const MRVCpuidSource& cpu);
MRV_EXPORT bool detectFMA4(const MRVCpuidSource& cpu);
MRV_EXPORT bool detectXOP(const MRVCpuidSource& cpu);
MRV_EXPORT bool detectUsableAVX512F(const MRVCpuidSource& cpu);
} // namespace MRVCPUDetect
