/*
 * Picks the widest back-end kind that both the processor and a ceiling permit, and keeps the
 * ceiling and the result in two atomics. The first query takes the ceiling from the environment,
 * and later queries only load. Changes to the ceiling go through the same store function, which
 * works out the active kind again. Kinds are compared by enumerator order, so MRVBackendKind must
 * stay sorted from narrowest to widest.
 */
#include "MRVInstructionSets.h"

#include "MRVCPUDetect.h"

#include <atomic>
#include <cstdlib>
#include <strings.h>

namespace
{
// Lies outside the enumerators, which start at 0, so a stored None still counts as read.
constexpr int kUnread = -1;
// The ceiling and the active kind it gives, kept together so a query is one
// load. Constant-initialised: no constructor runs at load, whatever the order.
std::atomic<int> ceilingNow{kUnread}, activeNow{kUnread};

MRVBackendKind environmentCeiling()
{
    const char* name = std::getenv(MRVInstructionSets::kCeilingVariable);
    const MRVBackendKind kind = name != nullptr ? MRVInstructionSets::kindNamed(name) : MRVBackendKind::None;
    // An unset or unknown name means no limit: "avx" gives AVX, but "sse2" gives AVX512F.
    return kind == MRVBackendKind::None ? MRVBackendKind::AVX512F : kind;
}

constexpr struct
{
    MRVBackendKind kind;
    const char* name;
} kNames[] = {
    {MRVBackendKind::SSE41, "SSE41"},     {MRVBackendKind::AVX, "AVX"},         {MRVBackendKind::AVXFMA, "AVXFMA"},
    {MRVBackendKind::AVX2FMA, "AVX2FMA"}, {MRVBackendKind::AVX512F, "AVX512F"},
};
} // namespace

MRVBackendKind MRVChooseBackend(int level, bool fma)
{
    // Without FMA, levels 7 and up all fall back to plain AVX, since the wider kinds include FMA.
    if (level >= 9) return fma ? MRVBackendKind::AVX512F : MRVBackendKind::AVX;
    if (level == 8) return fma ? MRVBackendKind::AVX2FMA : MRVBackendKind::AVX;
    if (level == 7) return fma ? MRVBackendKind::AVXFMA : MRVBackendKind::AVX;
    if (level >= 5) return MRVBackendKind::SSE41;
    return MRVBackendKind::None;
}

MRVBackendKind MRVChooseBackendFor(int level, bool fma, bool avx512Usable)
{
    if (level >= 9 && !avx512Usable)
        level = 8;
    return MRVChooseBackend(level, fma);
}

namespace MRVInstructionSets
{
MRVBackendKind processorKind()
{
    const int level = MRVCPUDetect::instrset_detect();
    return MRVChooseBackendFor(level, level >= 7 && MRVCPUDetect::hasFMA3(), MRVCPUDetect::hasUsableAVX512F());
}

namespace
{
void store(MRVBackendKind limit)
{
    const MRVBackendKind processor = processorKind();
    ceilingNow.store(int(limit), std::memory_order_relaxed);
    // Keeps the narrower kind: a ceiling of AVX on an AVX2FMA processor gives AVX.
    activeNow.store(int(limit < processor ? limit : processor), std::memory_order_relaxed);
}

void readEnvironmentOnce()
{
    if (ceilingNow.load(std::memory_order_relaxed) == kUnread)
        store(environmentCeiling());
}
} // namespace

MRVBackendKind ceiling()
{
    readEnvironmentOnce();
    return MRVBackendKind(ceilingNow.load(std::memory_order_relaxed));
}

MRVBackendKind active()
{
    const int now = activeNow.load(std::memory_order_relaxed);
    if (now != kUnread)
        return MRVBackendKind(now);
    readEnvironmentOnce();
    return MRVBackendKind(activeNow.load(std::memory_order_relaxed));
}

bool allows(MRVBackendKind kind) { return kind != MRVBackendKind::None && kind <= active(); }

// None is raised to SSE41, the lowest ceiling that can be set here.
void setCeiling(MRVBackendKind limit) { store(limit == MRVBackendKind::None ? MRVBackendKind::SSE41 : limit); }

void resetCeiling() { store(environmentCeiling()); }

const char* nameOf(MRVBackendKind kind)
{
    for (const auto& entry : kNames)
        if (entry.kind == kind)
            return entry.name;
    return "None";
}

// name must not be null, as strcasecmp reads it; environmentCeiling checks before calling.
MRVBackendKind kindNamed(const char* name)
{
    for (const auto& entry : kNames)
        if (::strcasecmp(name, entry.name) == 0)
            return entry.kind;
    return MRVBackendKind::None;
}
} // namespace MRVInstructionSets
