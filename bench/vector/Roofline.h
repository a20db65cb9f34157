#pragma once
// The roofline of this machine, measured once per process with the widest
// vector width it runs: the load-and-store bandwidth at a given working set
// (so L1, L2 and L3 each get their own ceiling) and the peak multiply-add
// rate. A kernel's lower bound per element is
//   max(bytes / bandwidth(working set), flops / peak flops).

#include <cstddef>
#include <map>

#include "HotLoops.h"

namespace mrvbench
{
class Roofline
{
public:
    // Calibrates with the widest back-end's instruction sets this processor runs.
    static Roofline& instance();

    // Bytes moved per nanosecond by two streaming loads and one store per
    // vector, for arrays totalling workingSetBytes.
    double bytesPerNs(std::size_t workingSetBytes);
    double flopsPerNs() const { return mFlopsPerNs; }
    // The lower bound on the time per element, in nanoseconds.
    double boundNsPerElement(double bytes, double flops, std::size_t workingSetBytes);
    unsigned vectorBytes() const { return mCalibration.vectorBytes; }

private:
    explicit Roofline(const Calibration& calibration);

    Calibration mCalibration;
    double mFlopsPerNs;
    std::map<std::size_t, double> mBandwidth; // by working set, rounded up to 4 KiB
};
} // namespace mrvbench
