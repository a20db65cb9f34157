#pragma once
// Two variable-slope cuts of a stereo signal, one after the other, in a single
// pass: the first cut's four lanes (both banks of both channels) and the
// second's share the eight lanes of one AVX-512 vector, the second running
// eight samples behind on the first's bank mix rounded to float. Each lane follows
// the fused recurrence of MRVBiquadLanes and each bank mix the arithmetic of
// MRVVSButterworth's steady mix, so the output and every delay are bit for bit
// those of running the cuts one after the other. Audio thread; allocates
// nothing; the caller owns every array.

#include "MRVBiquadLanes.h"

struct MRVCutCascadeStage
{
    // Channel 0 bank A, channel 0 bank B, channel 1 bank A, channel 1 bank B;
    // samples are not used.
    MRVBiquadLane lanes[4];
    // Bank A's steady weight: 1 takes bank A alone, 0 bank B alone, else
    // a + (1 − w)(b − a).
    double weightA;
};

namespace MRVCutCascade
{
// Filters two channels of n samples in place through first, then second;
// each stage has at least one section.
using Flavour = void (*)(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels,
                         unsigned n);

// The flavour that runs now, or null: the instruction-set ceiling allows
// AVX-512 and the vector back-end fuses (the lanes' recurrence is the fused
// one; asked of the back-end, so a back-end a test installs is honoured).
Flavour flavour();

void processAvx512(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels,
                   unsigned n);
} // namespace MRVCutCascade
