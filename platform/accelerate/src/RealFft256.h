#pragma once
// The 256-point real transforms of the bins forms (FFTW's interleaved bins
// 0 … 128, unscaled) done in vector registers: the partitioned convolvers run
// two of them per 128-sample block and channel, where FFTW's estimated plans
// run slower. One flavour per instruction set; the results are FFTW's to
// within rounding, not bit for bit, and differ between flavours in rounding
// too. Any thread; pure functions of their arguments; allocate nothing.

#include "MRVInstructionSets.h"

#include <span>

namespace mrv::accelerate
{
struct RealFft256Isa
{
    const char* name;
    // The back-end kind whose instruction sets the flavour needs.
    MRVBackendKind kind;
    // Builds the flavour's tables: once, off the audio thread, before its
    // first transform, and only where the processor runs it (the tables are
    // built by code of its instruction sets).
    void (*prepare)();
    // 256 values to bins 0 … 128 as 258 interleaved values (the imaginary
    // parts of bins 0 and 128 are 0). The arrays may be unaligned and must
    // not overlap.
    void (*forward)(const double* x, double* bins);
    // 258 interleaved values of bins 0 … 128 to 256 values, 256 times the
    // inverse transform; the imaginary parts of bins 0 and 128 are taken as
    // 0. The arrays must not overlap.
    void (*inverse)(const double* bins, double* x);
};

// Narrowest first.
std::span<const RealFft256Isa> realFft256Isas();

// The widest flavour the instruction-set ceiling allows now, or null (FFTW's
// plans run).
const RealFft256Isa* realFft256Widest();

// Prepares every flavour the processor runs, whatever the ceiling.
void realFft256PrepareAll();

void realFft256PrepareAvx2();
void realFft256ForwardAvx2(const double* x, double* bins);
void realFft256InverseAvx2(const double* bins, double* x);
void realFft256PrepareAvx512();
void realFft256ForwardAvx512(const double* x, double* bins);
void realFft256InverseAvx512(const double* bins, double* x);
} // namespace mrv::accelerate
