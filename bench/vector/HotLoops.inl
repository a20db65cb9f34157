// The plain loops of HotLoops.h. Included by one source file per compilation
// (ScalarLoops.cpp, AutoVec*.cpp), each defining MRVBENCH_LOOPS_NS. Everything
// lives in that namespace and nothing here calls an inline library function:
// code compiled with different instruction sets must never be merged by the
// linker.

#include <immintrin.h>

#include "HotLoops.h"

namespace mrvbench::MRVBENCH_LOOPS_NS
{
namespace
{
// Each loop copies what it needs out of the work area first: stores through
// the output pointers could otherwise alias the work area itself.
template <class T>
void vAdd(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *b = w.b;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = a[i] + b[i];
}

template <class T>
void vMul(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *b = w.b;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = a[i] * b[i];
}

template <class T>
void vsMul(const Work<T>& w, unsigned n)
{
    const T* a = w.a;
    const T s = w.s;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = a[i] * s;
}

template <class T>
void vsAdd(const Work<T>& w, unsigned n)
{
    const T* a = w.a;
    const T s = w.s;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = a[i] + s;
}

template <class T>
void vMulMulAdd(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *b = w.b, *c = w.c, *d = w.d;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = a[i] * b[i] + c[i] * d[i];
}

template <class T>
void vsMulsMulAdd(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *b = w.b;
    const T s = w.s, t = w.t;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = a[i] * s + b[i] * t;
}

// a faded in by x, b faded out.
template <class T>
void vCrossfade(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *b = w.b, *x = w.c;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = b[i] + (x[i] * a[i] - x[i] * b[i]);
}

template <class T>
void vFill(const Work<T>& w, unsigned n)
{
    const T s = w.s;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
        o[i] = s;
}

template <class T>
void dotProduct(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *b = w.b;
    T sum = 0;
    for (unsigned i = 0; i < n; ++i)
        sum += a[i] * b[i];
    *w.o = sum;
}

// In place, Horner's scheme over the coefficients, highest power first.
template <class T>
void vPoly(const Work<T>& w, unsigned n)
{
    const T* c = w.coeffs;
    const unsigned k = w.order;
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
    {
        const T x = o[i];
        T y = c[0];
        for (unsigned j = 1; j < k; ++j)
            y = y * x + c[j];
        o[i] = y;
    }
}

// Linear interpolation in a table at a[i]·s + t, clamped to its ends.
template <class T>
void vTabi(const Work<T>& w, unsigned n)
{
    const T *a = w.a, *table = w.table;
    const T s = w.s, t = w.t, last = T(w.tableSize - 1);
    T* o = w.o;
    for (unsigned i = 0; i < n; ++i)
    {
        const T position = a[i] * s + t;
        if (position < 0)
            o[i] = table[0];
        else if (!(position < last))
            o[i] = table[w.tableSize - 1];
        else
        {
            const int k = int(position);
            const T fraction = position - T(k);
            o[i] = table[k] + fraction * (table[k + 1] - table[k]);
        }
    }
}

// Transposed direct form II sections in series, in place.
template <class T>
void vBiquadProcess(const Work<T>& w, unsigned n)
{
    const T* c = w.coeffs;
    const unsigned sections = w.order;
    T* state = w.state;
    T* x = w.o;
    for (unsigned i = 0; i < n; ++i)
    {
        T v = x[i];
        for (unsigned k = 0; k < sections; ++k)
        {
            const T* q = c + 6 * k;
            const T y = q[0] * v + state[2 * k];
            state[2 * k] = (q[1] * v + state[2 * k + 1]) - q[4] * y;
            state[2 * k + 1] = q[2] * v - q[5] * y;
            v = y;
        }
        x[i] = v;
    }
}

// (o + i·p) *= (a + i·b)
template <class T>
void zvMulSplitInPlace(const Work<T>& w, unsigned n)
{
    const T *br = w.a, *bi = w.b;
    T *ar = w.o, *ai = w.p;
    for (unsigned i = 0; i < n; ++i)
    {
        const T re = ar[i] * br[i] - ai[i] * bi[i];
        const T im = ar[i] * bi[i] + ai[i] * br[i];
        ar[i] = re;
        ai[i] = im;
    }
}

// (o + i·p) += (a + i·b)(c + i·d)
template <class T>
void zvMulAdd(const Work<T>& w, unsigned n)
{
    const T *ar = w.a, *ai = w.b, *br = w.c, *bi = w.d;
    T *zr = w.o, *zi = w.p;
    for (unsigned i = 0; i < n; ++i)
    {
        zr[i] = zr[i] + (ar[i] * br[i] - ai[i] * bi[i]);
        zi[i] = zi[i] + (ar[i] * bi[i] + ai[i] * br[i]);
    }
}

// Two channels sharing one kernel: (o + i·p) += (a + i·b)(e + i·f),
// (q + i·r) += (c + i·d)(e + i·f).
template <class T>
void zvMulAdd2(const Work<T>& w, unsigned n)
{
    const T *ar = w.a, *ai = w.b, *br = w.c, *bi = w.d, *cr = w.e, *ci = w.f;
    T *z1r = w.o, *z1i = w.p, *z2r = w.q, *z2i = w.r;
    for (unsigned i = 0; i < n; ++i)
    {
        z1r[i] = z1r[i] + (ar[i] * cr[i] - ai[i] * ci[i]);
        z1i[i] = z1i[i] + (ar[i] * ci[i] + ai[i] * cr[i]);
        z2r[i] = z2r[i] + (br[i] * cr[i] - bi[i] * ci[i]);
        z2i[i] = z2i[i] + (br[i] * ci[i] + bi[i] * cr[i]);
    }
}

template <class T>
constexpr LoopSet<T> loopSet()
{
    return {vAdd<T>,       vMul<T>,  vsMul<T>,           vsAdd<T>,    vMulMulAdd<T>, vsMulsMulAdd<T>,
            vCrossfade<T>, vFill<T>, dotProduct<T>,      vPoly<T>,    vTabi<T>,      vBiquadProcess<T>,
            zvMulSplitInPlace<T>, zvMulAdd<T>, zvMulAdd2<T>};
}

// The calibration kernels at the widest vector this compilation allows.
#if defined(__AVX512F__)
using Vector = __m512;
constexpr unsigned kVectorBytes = 64;
inline Vector splat(float v) { return _mm512_set1_ps(v); }
inline Vector load(const float* p) { return _mm512_load_ps(p); }
inline void store(float* p, Vector v) { _mm512_store_ps(p, v); }
inline Vector add(Vector a, Vector b) { return _mm512_add_ps(a, b); }
inline Vector multiplyAdd(Vector a, Vector b, Vector c) { return _mm512_fmadd_ps(a, b, c); }
#elif defined(__AVX__)
using Vector = __m256;
constexpr unsigned kVectorBytes = 32;
inline Vector splat(float v) { return _mm256_set1_ps(v); }
inline Vector load(const float* p) { return _mm256_load_ps(p); }
inline void store(float* p, Vector v) { _mm256_store_ps(p, v); }
inline Vector add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
#if defined(__FMA__)
inline Vector multiplyAdd(Vector a, Vector b, Vector c) { return _mm256_fmadd_ps(a, b, c); }
#else
inline Vector multiplyAdd(Vector a, Vector b, Vector c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
#endif
#else
using Vector = __m128;
constexpr unsigned kVectorBytes = 16;
inline Vector splat(float v) { return _mm_set1_ps(v); }
inline Vector load(const float* p) { return _mm_load_ps(p); }
inline void store(float* p, Vector v) { _mm_store_ps(p, v); }
inline Vector add(Vector a, Vector b) { return _mm_add_ps(a, b); }
inline Vector multiplyAdd(Vector a, Vector b, Vector c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
#endif
constexpr unsigned kLanes = kVectorBytes / sizeof(float);

void stream(const float* a, const float* b, float* o, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 4 * kLanes)
    {
        const Vector v0 = add(load(a + i), load(b + i));
        const Vector v1 = add(load(a + i + kLanes), load(b + i + kLanes));
        const Vector v2 = add(load(a + i + 2 * kLanes), load(b + i + 2 * kLanes));
        const Vector v3 = add(load(a + i + 3 * kLanes), load(b + i + 3 * kLanes));
        store(o + i, v0);
        store(o + i + kLanes, v1);
        store(o + i + 2 * kLanes, v2);
        store(o + i + 3 * kLanes, v3);
    }
}

// Twelve independent chains hide the multiply-add latency on every current core.
double multiplyAddPeak(unsigned rounds, float* sink)
{
    constexpr unsigned kChains = 12;
    Vector chain[kChains];
    for (unsigned k = 0; k < kChains; ++k)
        chain[k] = splat(float(k) * 1e-3f);
    const Vector m = splat(0.999999f), c = splat(1e-7f);
    for (unsigned r = 0; r < rounds; ++r)
        for (unsigned k = 0; k < kChains; ++k)
            chain[k] = multiplyAdd(chain[k], m, c);
    Vector sum = chain[0];
    for (unsigned k = 1; k < kChains; ++k)
        sum = add(sum, chain[k]);
    alignas(64) float lanes[kLanes];
    store(lanes, sum);
    *sink = lanes[0];
    return 2.0 * kLanes * kChains * double(rounds);
}
} // namespace

extern const Loops loops;
const Loops loops = {loopSet<float>(), loopSet<double>(), {stream, multiplyAddPeak, kVectorBytes}};
} // namespace mrvbench::MRVBENCH_LOOPS_NS
