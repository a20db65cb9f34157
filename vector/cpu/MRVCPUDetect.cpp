#include "MRVCPUDetect.h"

#include <atomic>
#include <cpuid.h>

MRVCpuidRegs MRVHostCpuid::cpuid(uint32_t leaf, uint32_t subleaf) const
{
    MRVCpuidRegs r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t MRVHostCpuid::xgetbv(uint32_t index) const
{
    // Encoded by hand: this file is compiled for the baseline x86-64 target.
    uint32_t lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(index));
    return (uint64_t(hi) << 32) | lo;
}

namespace
{
constexpr bool has(uint32_t reg, uint32_t bits) { return (reg & bits) == bits; }

uint32_t maxBasicLeaf(const MRVCpuidSource& cpu) { return cpu.cpuid(0, 0).eax; }
uint32_t maxExtendedLeaf(const MRVCpuidSource& cpu) { return cpu.cpuid(0x80000000u, 0).eax; }

// The running processor, read once: CPUID and XGETBV run on the first query
// only. Atomic, since threads that create transforms ask at the same time; two
// first queries just detect the same level twice.
std::atomic<int> cachedLevel{-1};

struct HostFeatures
{
    bool fma3, fma4, xop, avx512;
};

const HostFeatures& hostFeatures()
{
    static const HostFeatures features = [] {
        const MRVHostCpuid cpu;
        return HostFeatures{MRVCPUDetect::detectFMA3(cpu), MRVCPUDetect::detectFMA4(cpu), MRVCPUDetect::detectXOP(cpu),
                            MRVCPUDetect::detectUsableAVX512F(cpu)};
    }();
    return features;
}
} // namespace

namespace MRVCPUDetect
{
int detectLevel(const MRVCpuidSource& cpu)
{
    const uint32_t maxLeaf = maxBasicLeaf(cpu);
    if (maxLeaf == 0)
        return 0;
    const MRVCpuidRegs l1 = cpu.cpuid(1, 0);
    if (!has(l1.edx, 0x3808001u)) // FPU, CMOV, MMX, FXSR, SSE
        return 0;
    if (!has(l1.edx, 1u << 26)) return 1;              // SSE2
    if (!has(l1.ecx, 1u << 0)) return 2;               // SSE3
    if (!has(l1.ecx, 1u << 9)) return 3;               // SSSE3
    if (!has(l1.ecx, 1u << 19)) return 4;              // SSE4.1
    if (!has(l1.ecx, 0x900000u)) return 5;             // SSE4.2, POPCNT
    if (!has(l1.ecx, 1u << 27)) return 6;              // OSXSAVE
    if (!has(uint32_t(cpu.xgetbv(0)), 6u)) return 6;   // XMM and YMM state enabled
    if (!has(l1.ecx, 1u << 28)) return 6;              // AVX
    if (maxLeaf < 7 || !has(cpu.cpuid(7, 0).ebx, 1u << 5))
        return 7;                                      // AVX2
    if (maxLeaf < 0xD || !has(cpu.cpuid(0xD, 0).eax, 0x60u))
        return 8;                                      // opmask and upper-ZMM state
    return 9;
}

bool detectFMA3(const MRVCpuidSource& cpu)
{
    return detectLevel(cpu) >= 7 && has(cpu.cpuid(1, 0).ecx, 1u << 12);
}

bool detectFMA4(const MRVCpuidSource& cpu)
{
    return detectLevel(cpu) >= 7 && maxExtendedLeaf(cpu) >= 0x80000001u
        && has(cpu.cpuid(0x80000001u, 0).ecx, 1u << 16);
}

bool detectXOP(const MRVCpuidSource& cpu)
{
    return detectLevel(cpu) >= 7 && maxExtendedLeaf(cpu) >= 0x80000001u
        && has(cpu.cpuid(0x80000001u, 0).ecx, 1u << 11);
}

bool detectUsableAVX512F(const MRVCpuidSource& cpu)
{
    if (detectLevel(cpu) < 7 || maxBasicLeaf(cpu) < 7)
        return false;
    // XMM, YMM, opmask, ZMM_Hi256 and Hi16_ZMM state: compiled code may use zmm16-31.
    return has(cpu.cpuid(7, 0).ebx, 1u << 16) && has(uint32_t(cpu.xgetbv(0)), 0xE6u) && detectFMA3(cpu);
}

int instrset_detect()
{
    int level = cachedLevel.load(std::memory_order_relaxed);
    if (level < 0)
    {
        level = detectLevel(MRVHostCpuid{});
        cachedLevel.store(level, std::memory_order_relaxed);
    }
    return level;
}

bool hasFMA3() { return instrset_detect() >= 7 && hostFeatures().fma3; }
bool hasFMA4() { return instrset_detect() >= 7 && hostFeatures().fma4; }
bool hasXOP() { return instrset_detect() >= 7 && hostFeatures().xop; }
bool hasUsableAVX512F() { return instrset_detect() >= 7 && hostFeatures().avx512; }
} // namespace MRVCPUDetect
