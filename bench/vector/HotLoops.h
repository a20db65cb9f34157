#pragma once
// The hot vector operations as plain C++ loops: the baselines the back-ends
// are measured against. HotLoops.inl is compiled once as a true scalar loop
// and once per back-end's instruction sets at -O3, which shows what the
// compiler's auto-vectoriser gives for free on that hardware.

#include <cstddef>

namespace mrvbench
{
// Every array and scalar one benchmark case may touch. Inputs are a..f;
// outputs (and accumulators, which are read too) are o, p, q, r.
template <class T>
struct Work
{
    const T *a, *b, *c, *d, *e, *f;
    T *o, *p, *q, *r;
    T s, t;
    const T* table; // vTabi: tableSize entries
    unsigned tableSize;
    const T* coeffs; // vPoly: order coefficients; vBiquadProcess: 6 per section
    unsigned order;  // vPoly: coefficient count; vBiquadProcess: sections
    T* state;        // vBiquadProcess: 2 per section
};

template <class T>
using Loop = void (*)(const Work<T>&, unsigned n);

template <class T>
struct LoopSet
{
    Loop<T> vAdd, vMul, vsMul, vsAdd, vMulMulAdd, vsMulsMulAdd, vCrossfade, vFill, dotProduct, vPoly, vTabi,
        vBiquadProcess, zvMulSplitInPlace, zvMulAdd, zvMulAdd2;
};

// Calibration kernels at one vector width: the roofline's two ceilings.
struct Calibration
{
    // Two aligned loads and one aligned store per vector: o = a + b over n
    // floats (n a multiple of 64, arrays 64-byte aligned).
    void (*stream)(const float* a, const float* b, float* o, std::size_t n);
    // rounds x independent multiply-add chains; returns the flops executed.
    double (*multiplyAdd)(unsigned rounds, float* sink);
    unsigned vectorBytes;
};

struct Loops
{
    LoopSet<float> f;
    LoopSet<double> d;
    Calibration calibration;
};

// HotLoops.inl compiled without vectorisation.
namespace scalar { extern const Loops loops; }
// HotLoops.inl compiled at -O3 with each back-end's instruction sets.
namespace sse41 { extern const Loops loops; }
namespace avx { extern const Loops loops; }
namespace avxfma { extern const Loops loops; }
namespace avx2fma { extern const Loops loops; }
namespace avx512f { extern const Loops loops; }

// The auto-vectorised loops, in the back-end order of VectorBackends.h.
inline const Loops* const kAutoVecLoops[] = {&sse41::loops, &avx::loops, &avxfma::loops, &avx2fma::loops, &avx512f::loops};
} // namespace mrvbench
