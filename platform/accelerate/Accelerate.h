#pragma once
// The vector-DSP platform layer: vDSP-like array routines, vForce-like element
// functions, the BLAS strided copies and radix-2 FFT set-ups (backed by FFTW3).
// Routine names follow the platform library the signal code was written
// against, so every call can be traced here; each header states the exact
// semantics this layer guarantees.

#include "AccelerateTypes.h"
#include "BlasCopy.h"
#include "Fourier.h"
#include "VectorDsp.h"
#include "VectorForce.h"
