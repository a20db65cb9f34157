#pragma once
// Direct convolution for the convolvers' hot loop where speed matters more
// than the same bits on every processor: where the instruction-set ceiling
// allows FMA, each tap of the outputs in whole vectors is one fused
// multiply-add (one rounding instead of two, so results differ from
// vDSP_convD's in the last bits; the vectors are four or eight outputs wide,
// the rest runs vDSP_convD); elsewhere it is vDSP_convD itself. Any thread;
// allocates nothing.

#include "AccelerateTypes.h"

// c[k] = Σ over p < taps, ascending, of a[k + p]·lastTap[−p], for k < n: the
// convolution with the filter whose last tap lastTap points at, unit strides.
void vDSP_convD_fused(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps);

// Whether a fused kernel runs now (else the call is vDSP_convD).
bool vDSP_convD_fusedActive();
