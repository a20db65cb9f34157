#pragma once
// The meter channels the product chain publishes on its hub and the product
// display subscribes to: the equaliser kernels' middle taps with the HQ flag
// for the impulse view, and the output's peaks for the level meter.
//
// Threads: constants, read anywhere.

#include "MeterChannel.h"
#include "PeakLevels.h"
#include "SharedMeterTypes.h"

namespace MRV0417MeterChannels
{
// Taps of each kernel the chain sends: the minimum-phase kernel's first ones,
// the linear-phase kernel's around its centre.
inline constexpr unsigned kernelLength = 64;

inline constexpr MeterChannel<SharedMeterTypes::DataArray<double>> minimumPhaseKernel{5, 0};
inline constexpr MeterChannel<SharedMeterTypes::DataArray<double>> linearPhaseKernel{5, 1};
inline constexpr MeterChannel<SharedMeterTypes::DataPoint<bool>> hqFlag{5, 2};
inline constexpr MeterChannel<SharedMeterTypes::PeakLevels> outputPeaks{3, 0};
} // namespace MRV0417MeterChannels
