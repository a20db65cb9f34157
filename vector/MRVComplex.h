#pragma once

// One complex number, real part first: an array of n of them is 2n Ts.
template <class T>
struct MRVComplex
{
    T real;
    T imag;
};

// A split-complex array: the real parts and the imaginary parts in two arrays.
// Kernels write through the two pointers, never into the pair itself.
template <class T>
struct MRVSplitComplex
{
    T* realp;
    T* imagp;
};

// A pair of values, start and end.
template <class T>
struct MRVRange
{
    T start;
    T end;
};

static_assert(sizeof(MRVComplex<float>) == 8 && sizeof(MRVComplex<double>) == 16);
