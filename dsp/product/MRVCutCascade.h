#pragma once
// Two variable-slope cuts of a stereo signal, one after the other, in a single
// pass: each cut's four lanes (both banks of both channels) step a sample at
// a time, the second cut on the first's bank mix rounded to float. Each lane
// follows the recurrence of MRVBiquadLanes (fused where the vector back-end
// fuses) and each bank mix the arithmetic of MRVVSButterworth's steady mix,
// so the output and every delay are bit for bit those of running the cuts
// one after the other, without the passes over converted, copied and mixed
// arrays between them. Audio thread; allocates nothing; the caller owns
// every array.
//
// Flavours: with AVX-512 both cuts share the eight lanes of one vector, the
// second eight samples behind (MRVCutCascadeAvx512.cpp); elsewhere each cut
// runs a chunk of samples with its delays in four-lane registers, then the
// other (MRVCutCascadeChunks.inl), in AVX with FMA, AVX, or SSE2.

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

// The flavour that runs now: the widest the instruction-set ceiling allows
// whose recurrence is the active vector back-end's, fused or not (asked of
// the back-end, so a back-end a test installs is honoured); null without a
// back-end.
Flavour flavour();

// The flavours, each compiled for its own instruction sets.
void processAvx512(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels,
                   unsigned n);
void processFma(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels, unsigned n);
void processAvx(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels, unsigned n);
void processSse2(const MRVCutCascadeStage& first, const MRVCutCascadeStage& second, float* const* channels,
                 unsigned n);
} // namespace MRVCutCascade
