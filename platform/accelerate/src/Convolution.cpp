// vDSP_conv: the direct FIR hot loop of the convolvers, dispatched per call to
// the widest kernel the instruction-set ceiling allows (MRVInstructionSets.h).

#include "ConvolutionKernels.h"
#include "FusedConvolution.h"
#include "MRVInstructionSets.h"
#include "VectorDsp.h"

namespace mrv::accelerate
{
namespace
{
bool always() { return true; }
bool hasAvx() { return MRVInstructionSets::allows(MRVBackendKind::AVX); }
bool hasAvx512() { return MRVInstructionSets::allows(MRVBackendKind::AVX512F); }
bool hasFma() { return MRVInstructionSets::allows(MRVBackendKind::AVXFMA); }

constexpr ConvolutionIsa kIsas[] = {
    {"SSE2", always, convolveSse2, convolveSse2},
    {"AVX", hasAvx, convolveAvx, convolveAvx},
    {"AVX512", hasAvx512, convolveAvx512, convolveAvx512},
};

// The kernels give the same bits, so the choice changes only the speed.
const ConvolutionIsa& widest()
{
    const MRVBackendKind kind = MRVInstructionSets::active();
    return kind >= MRVBackendKind::AVX512F ? kIsas[2] : kind >= MRVBackendKind::AVX ? kIsas[1] : kIsas[0];
}

constexpr FusedConvolutionIsa kFusedIsas[] = {
    {"FMA", hasFma, convolveFusedFma},
    {"AVX512", hasAvx512, convolveFusedAvx512},
};

// The widest fused kernel allowed, or none.
const FusedConvolutionIsa* fused()
{
    const MRVBackendKind kind = MRVInstructionSets::active();
    return kind >= MRVBackendKind::AVX512F ? &kFusedIsas[1] : kind >= MRVBackendKind::AVXFMA ? &kFusedIsas[0] : nullptr;
}
} // namespace

std::span<const ConvolutionIsa> convolutionIsas() { return kIsas; }
std::span<const FusedConvolutionIsa> fusedConvolutionIsas() { return kFusedIsas; }
} // namespace mrv::accelerate

void vDSP_conv(const float* A, vDSP_Stride IA, const float* F, vDSP_Stride IF, float* C, vDSP_Stride IC,
               vDSP_Length N, vDSP_Length P)
{
    mrv::accelerate::widest().single(A, IA, F, IF, C, IC, N, P);
}

void vDSP_convD(const double* A, vDSP_Stride IA, const double* F, vDSP_Stride IF, double* C, vDSP_Stride IC,
                vDSP_Length N, vDSP_Length P)
{
    mrv::accelerate::widest().twice(A, IA, F, IF, C, IC, N, P);
}

bool vDSP_convD_fusedActive() { return mrv::accelerate::fused() != nullptr; }

void vDSP_convD_fused(const double* a, const double* lastTap, double* c, vDSP_Length n, vDSP_Length taps)
{
    // Outputs past the last whole vector run the plain kernel.
    const mrv::accelerate::FusedConvolutionIsa* isa = mrv::accelerate::fused();
    const vDSP_Length done = isa != nullptr ? isa->kernel(a, lastTap, c, n, taps) : 0;
    if (done < n)
        vDSP_convD(a + done, 1, lastTap, -1, c + done, 1, n - done, taps);
}
