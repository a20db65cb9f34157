#pragma once
// The direct convolution kernel of each instruction set; vDSP_conv runs the
// widest one the instruction-set ceiling allows. All give bit-identical results.

#include "AccelerateTypes.h"

#include <span>

namespace mrv::accelerate
{
template <typename T>
using ConvolutionKernel = void (*)(const T* a, vDSP_Stride ia, const T* f, vDSP_Stride ifs, T* c, vDSP_Stride ic,
                                   vDSP_Length n, vDSP_Length taps);

struct ConvolutionIsa
{
    const char* name;
    bool (*supported)();
    ConvolutionKernel<float> single;
    ConvolutionKernel<double> twice;
};

// Baseline first, widest last.
std::span<const ConvolutionIsa> convolutionIsas();

void convolveSse2(const float*, vDSP_Stride, const float*, vDSP_Stride, float*, vDSP_Stride, vDSP_Length,
                  vDSP_Length);
void convolveSse2(const double*, vDSP_Stride, const double*, vDSP_Stride, double*, vDSP_Stride, vDSP_Length,
                  vDSP_Length);
void convolveAvx(const float*, vDSP_Stride, const float*, vDSP_Stride, float*, vDSP_Stride, vDSP_Length,
                 vDSP_Length);
void convolveAvx(const double*, vDSP_Stride, const double*, vDSP_Stride, double*, vDSP_Stride, vDSP_Length,
                 vDSP_Length);
void convolveAvx512(const float*, vDSP_Stride, const float*, vDSP_Stride, float*, vDSP_Stride, vDSP_Length,
                    vDSP_Length);
void convolveAvx512(const double*, vDSP_Stride, const double*, vDSP_Stride, double*, vDSP_Stride, vDSP_Length,
                    vDSP_Length);
// The fused kernels, one per instruction set: the whole vectors of outputs of
// vDSP_convD_fused; each returns how many it wrote. All give the same bits for
// the outputs they write.
using FusedConvolutionKernel = vDSP_Length (*)(const double* a, const double* lastTap, double* c, vDSP_Length n,
                                               vDSP_Length taps);

struct FusedConvolutionIsa
{
    const char* name;
    bool (*supported)();
    FusedConvolutionKernel kernel;
};

// Narrowest first.
std::span<const FusedConvolutionIsa> fusedConvolutionIsas();

vDSP_Length convolveFusedFma(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps);
vDSP_Length convolveFusedAvx512(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps);
} // namespace mrv::accelerate
