// vDSP_conv: the direct FIR hot loop of the convolvers, dispatched once, when
// the library is loaded, to the widest kernel the processor supports.

#include "ConvolutionKernels.h"
#include "FusedConvolution.h"
#include "VectorDsp.h"

namespace mrv::accelerate
{
namespace
{
bool always() { return true; }
bool hasAvx() { return __builtin_cpu_supports("avx"); }
// The compiler's check includes the system's saving of the 512-bit state.
bool hasAvx512() { return __builtin_cpu_supports("avx512f"); }

constexpr ConvolutionIsa kIsas[] = {
    {"SSE2", always, convolveSse2, convolveSse2},
    {"AVX", hasAvx, convolveAvx, convolveAvx},
    {"AVX512", hasAvx512, convolveAvx512, convolveAvx512},
};

const ConvolutionIsa* best()
{
    __builtin_cpu_init();
    const ConvolutionIsa* chosen = &kIsas[0];
    for (const ConvolutionIsa& isa : kIsas)
        if (isa.supported())
            chosen = &isa;
    return chosen;
}

// The baseline until the loader's initialisers have run, then the best kernel
// (same bits either way).
const ConvolutionIsa* active = &kIsas[0];
const bool activeChosen = (active = best(), true);
} // namespace

std::span<const ConvolutionIsa> convolutionIsas() { return kIsas; }
} // namespace mrv::accelerate

void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC,
               vDSP_Length N, vDSP_Length P)
{
    mrv::accelerate::active->single(A, IA, F, IF, C, IC, N, P);
}

void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC,
                vDSP_Length N, vDSP_Length P)
{
    mrv::accelerate::active->twice(A, IA, F, IF, C, IC, N, P);
}

namespace
{
const bool fusedActive = (__builtin_cpu_init(), mrv::accelerate::hasAvx512());
} // namespace

bool vDSP_convD_fusedActive() { return fusedActive; }

void vDSP_convD_fused(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps)
{
    // Outputs past the last whole vector run the plain kernel.
    const vDSP_Length done = fusedActive ? mrv::accelerate::convolveFusedAvx512(a, lastTap, c, n, taps) : 0;
    if (done < n)
        vDSP_convD(a + done, 1, lastTap, -1, c + done, 1, n - done, taps);
}
