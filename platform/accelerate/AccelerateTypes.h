#pragma once
// Types shared by the vector-DSP layer. Strides are signed element counts (a
// negative stride walks backwards from the pointer given); lengths are unsigned.

#include <cstddef>

using vDSP_Stride = std::ptrdiff_t;
using vDSP_Length = std::size_t;

// One interleaved complex value; arrays of these hold (re, im) pairs.
struct DSPComplex
{
    float real;
    float imag;
};

struct DSPDoubleComplex
{
    double real;
    double imag;
};

// Split complex data: the real parts in one array, the imaginary parts in another.
struct DSPSplitComplex
{
    float* realp;
    float* imagp;
};

struct DSPDoubleSplitComplex
{
    double* realp;
    double* imagp;
};

using FFTRadix = int;
inline constexpr FFTRadix kFFTRadix2 = 0;

// +1 is the forward transform (kernel e^-i), -1 the inverse (kernel e^+i).
using FFTDirection = int;
inline constexpr FFTDirection kFFTDirection_Forward = 1;
inline constexpr FFTDirection kFFTDirection_Inverse = -1;

// Window flag of vDSP_hann_window: the periodic window without normalisation.
inline constexpr int vDSP_HANN_DENORM = 0;
