/*
 * Estimates the least time per element a kernel could take by timing two calibration loops, one of
 * pure arithmetic and one of streaming memory traffic. The single instance measures peak
 * arithmetic when first requested. Bandwidth is measured lazily per working-set size and cached,
 * so only the first query for a size pays for the timing.
 */
#include "Roofline.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>

#include "VectorBackends.h"

namespace mrvbench
{
namespace
{
using mrvtest::kBackends;
using mrvtest::runsHere;

const Calibration& widestCalibration()
{
    // The table runs from narrowest to widest, so the search goes backwards; kAutoVecLoops must
    // keep the same order because i indexes both.
    for (size_t i = std::size(kBackends); i-- > 0;)
        if (runsHere(kBackends[i]))
            return kAutoVecLoops[i]->calibration;
    return scalar::loops.calibration;
}

// Best of a few timed runs, in nanoseconds per call.
template <class F>
double bestNs(F&& call, unsigned callsPerRun)
{
    double best = 1e300;
    for (int run = 0; run < 7; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned k = 0; k < callsPerRun; ++k)
            call();
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        // The minimum discards runs slowed by interrupts or a cold cache.
        best = std::min(best, elapsed.count() / callsPerRun);
    }
    return best;
}
} // namespace

Roofline& Roofline::instance()
{
    static Roofline roofline(widestCalibration());
    return roofline;
}

Roofline::Roofline(const Calibration& calibration) : mCalibration(calibration)
{
    constexpr unsigned kRounds = 200000;
    float sink = 0;
    const double flops = calibration.multiplyAdd(kRounds, &sink);
    mFlopsPerNs = flops / bestNs([&] { calibration.multiplyAdd(kRounds, &sink); }, 1);
}

double Roofline::bytesPerNs(std::size_t workingSetBytes)
{
    // Rounds up to whole 4 KiB pages: 1024 bytes gives 4096, hence 320 floats per array.
    const std::size_t bucket = (workingSetBytes + 4095) / 4096 * 4096;
    if (auto known = mBandwidth.find(bucket); known != mBandwidth.end())
        return known->second;

    // Three arrays (two read, one written) of whole 4-vector steps.
    const std::size_t floats = std::max<std::size_t>(bucket / 3 / sizeof(float) / 64 * 64, 64);
    // floats is a multiple of 64, so b and o also start on 64-byte boundaries, as stream requires.
    float* a = static_cast<float*>(std::aligned_alloc(64, 3 * floats * sizeof(float)));
    float *b = a + floats, *o = b + floats;
    std::fill(a, a + 3 * floats, 0.5f);
    // Each timed run moves roughly 8 MiB: 2048 calls for a 4096-byte bucket, one for 8 MiB or
    // more.
    const unsigned calls = unsigned(std::max<std::size_t>(1, (8u << 20) / bucket));
    const double ns = bestNs([&] { mCalibration.stream(a, b, o, floats); }, calls);
    std::free(a);
    return mBandwidth[bucket] = double(3 * floats * sizeof(float)) / ns;
}

double Roofline::boundNsPerElement(double bytes, double flops, std::size_t workingSetBytes)
{
    return std::max(bytes / bytesPerNs(workingSetBytes), flops / mFlopsPerNs);
}
} // namespace mrvbench
