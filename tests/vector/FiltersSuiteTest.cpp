// The filter and table family on every back-end this processor runs, bit for
// bit against the scalar model: biquad cascades over split calls, vConv and
// the decimators over grids of lengths, strides and factors, the table lookups
// and the polynomial over sizes around each block width. Every array sits
// against a guard page (after it, and in a second placement before it) with
// its exact length, so a read past the input extent or of T[N] faults; the
// non-default MXCSR modes run on the model and the kernel alike.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BackendFixtures.h"
#include "FilterModel.h"
#include "FilterWidths.h"
#include "GuardedArray.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
struct CsrMode
{
    const char* name;
    unsigned bits;
};

const CsrMode kCsrModes[] = {
    {"round to nearest", 0}, {"DAZ+FTZ", 0x8040}, {"round toward zero", 0x6000}, {"round down", 0x2000}};

struct Layout
{
    const char* name;
    Placement placement;
    unsigned elementOffset; // start address: 64-byte aligned plus this many elements
};

const Layout kLayouts[] = {{"aligned, guard after", Placement::AtPageEnd, 0},
                           {"+1 element, guard after", Placement::AtPageEnd, 1},
                           {"aligned, guard before", Placement::AtPageStart, 0},
                           {"+3 elements, guard before", Placement::AtPageStart, 3}};

struct CsrScope
{
    unsigned saved = _mm_getcsr();
    ~CsrScope() { _mm_setcsr(saved); }
};

// First mismatch between a kernel's output and the model's, as a failure message.
template <class T>
bool matches(const T* got, const std::vector<T>& want, const std::string& where)
{
    for (size_t i = 0; i < want.size(); ++i)
        if (!sameResult(got[i], want[i], false))
        {
            ADD_FAILURE() << where << ": element " << i << " is " << got[i] << ", the model gives " << want[i];
            return false;
        }
    return true;
}

template <class T>
class Harness
{
public:
    Harness(const MRVSIMD& k, const Backend& b) : mSimd(k), mMode(filterMode<T>(b)) {}

    template <class Body>
    void everywhere(Body body)
    {
        CsrScope restore;
        for (const CsrMode& csr : kCsrModes)
            for (const Layout& layout : kLayouts)
            {
                // Other modes change arithmetic, not addressing: one layout each.
                if (csr.bits != 0 && &layout != &kLayouts[1])
                    continue;
                for (DataSet set : {DataSet::Random, DataSet::Specials})
                {
                    std::ostringstream where;
                    where << layout.name << ", " << (set == DataSet::Random ? "random" : "specials") << ", " << csr.name;
                    body(csr.bits, layout, set, where.str());
                    if (testing::Test::HasFailure())
                        return;
                }
            }
    }

    // Runs the kernel and the model under the mode's MXCSR.
    template <class Kernel, class Model>
    void underCsr(unsigned bits, Kernel kernel, Model model)
    {
        _mm_setcsr(0x1F80 | bits);
        kernel();
        model();
        _mm_setcsr(0x1F80);
    }

    void convAndDecimation()
    {
        const unsigned B = mMode.convBlock, D = mMode.downsampleBlock;
        const std::vector<unsigned> convSizes = {0, 1, B - 1, B, B + 1, 2 * B + 3};
        const std::vector<unsigned> downSizes = {0, 1, D - 1, D, D + 1, 2 * D + 3};
        everywhere([&](unsigned csr, const Layout& layout, DataSet set, const std::string& where) {
            for (unsigned n : convSizes)
                for (unsigned P : convSizes)
                    for (int stride : {1, -1, 2, -3})
                        conv(csr, layout, set, n, P, stride, where);
            for (unsigned n : downSizes)
                for (unsigned P : downSizes)
                    for (int factor : {1, 2, 3})
                        downsample(csr, layout, set, n, P, factor, where);
        });
    }

    void conv(unsigned csr, const Layout& layout, DataSet set, unsigned n, unsigned P, int stride, const std::string& at)
    {
        const unsigned inputs = n == 0 || P == 0 ? 0 : n + P - 1;
        const unsigned span = stride < 0 ? unsigned(-stride) : unsigned(stride);
        const unsigned filterLength = P == 0 ? 0 : (P - 1) * span + 1;
        auto *a = buffer(inputs, layout, 0), *f = buffer(filterLength, layout, 1), *o = buffer(n, layout, 2);
        Generator<T> gen(n * 131 + P * 7 + span);
        gen.fill(a->data(), inputs, set);
        gen.fill(f->data(), filterLength, set);
        // A negative stride starts at the filter's last element in memory.
        const T* h = stride < 0 && P > 0 ? f->data() + (P - 1) * span : f->data();
        std::vector<T> want;
        underCsr(
            csr, [&] { mSimd.vConv(a->data(), 1, h, stride, o->data(), 1, n, P); },
            [&] { want = model::conv(mMode, a->data(), h, stride, n, P); });
        std::ostringstream where;
        where << "vConv n " << n << " P " << P << " stride " << stride << ", " << at;
        EXPECT_TRUE(o->canariesIntact()) << where.str();
        matches(o->data(), want, where.str());
    }

    void downsample(unsigned csr, const Layout& layout, DataSet set, unsigned n, unsigned P, int D, const std::string& at)
    {
        const unsigned inputs = n == 0 || P == 0 ? 0 : (n - 1) * unsigned(D) + P;
        auto *x1 = buffer(inputs, layout, 0), *x2 = buffer(inputs, layout, 1), *h = buffer(P, layout, 2);
        auto *o1 = buffer(n, layout, 3), *o2 = buffer(n, layout, 4), *o3 = buffer(n, layout, 5);
        Generator<T> gen(n * 57 + P * 3 + unsigned(D));
        gen.fill(x1->data(), inputs, set);
        gen.fill(x2->data(), inputs, set);
        gen.fill(h->data(), P, set);
        std::vector<T> want1, want2;
        underCsr(
            csr,
            [&] {
                mSimd.vDownsample(x1->data(), D, h->data(), P, o3->data(), n);
                mSimd.vDownsample2(x1->data(), x2->data(), D, h->data(), P, o1->data(), o2->data(), n);
            },
            [&] {
                want1 = model::downsample(mMode, x1->data(), D, h->data(), P, n);
                want2 = model::downsample(mMode, x2->data(), D, h->data(), P, n);
            });
        std::ostringstream where;
        where << " n " << n << " P " << P << " D " << D << ", " << at;
        EXPECT_TRUE(o1->canariesIntact() && o2->canariesIntact() && o3->canariesIntact()) << where.str();
        matches(o3->data(), want1, "vDownsample" + where.str()) &&
            matches(o1->data(), want1, "vDownsample2 first" + where.str()) &&
            matches(o2->data(), want2, "vDownsample2 second" + where.str());
        // One array as both inputs: both outputs equal vDownsample of it.
        mSimd.vDownsample2(x1->data(), x1->data(), D, h->data(), P, o1->data(), o2->data(), n);
        if (csr == 0)
            matches(o1->data(), want1, "vDownsample2 shared input" + where.str()) &&
                matches(o2->data(), want1, "vDownsample2 shared input" + where.str());
    }

    // Sizes around the block width W.
    static std::vector<unsigned> sizes(unsigned W)
    {
        return {0, 1, W - 1, W, W + 1, W + 3, 2 * W + 1, 3 * W + W / 2, 257};
    }

    // Positions that cover both ends, every whole entry, the last entry exactly,
    // NaN, infinities and signed zeros, for a table of M entries.
    static T position(Generator<T>& gen, std::mt19937& rng, unsigned M, DataSet set, T scale, T offset)
    {
        const T span = T(M) + T(4);
        switch (rng() % 8)
        {
        case 0: return (T(int(rng() % (M + 3))) - T(1) - offset) / scale; // near whole entries
        case 1: return (T(M) - T(1) - offset) / scale;                    // the last entry
        case 2: return set == DataSet::Specials ? gen.value(set) : -T(0);
        default: return (T(rng() % 10000) / T(10000) * span - T(2) - offset) / scale;
        }
    }

    void tables()
    {
        const unsigned W = mMode.tableStep;
        everywhere([&](unsigned csr, const Layout& layout, DataSet set, const std::string& at) {
            for (unsigned M : {0u, 1u, 2u, 3u, 7u, 40u})
                for (unsigned n : sizes(W))
                    for (bool extrapolate : {false, true})
                        lookup(csr, layout, set, M, n, extrapolate, at);
        });
    }

    void lookup(unsigned csr, const Layout& layout, DataSet set, unsigned M, unsigned n, bool extrapolate,
                const std::string& at)
    {
        auto *table = buffer(M, layout, 0), *x = buffer(n, layout, 1), *o = buffer(n, layout, 2);
        Generator<T> gen(M * 1009 + n);
        std::mt19937 rng(M * 7 + n);
        gen.fill(table->data(), M, set == DataSet::Specials && M > 3 ? DataSet::Specials : DataSet::Random);
        const T scale = M % 2 ? T(0.75) : T(1), offset = M % 2 ? T(-0.5) : T(0);
        for (unsigned i = 0; i < n; ++i)
            x->data()[i] = position(gen, rng, M, set, scale, offset);
        const model::Table<T> tb{table->data(), M};
        std::vector<T> want(n), inPlace(x->data(), x->data() + n);
        // M = 0 must not read the table at all.
        const T* t = M == 0 ? nullptr : table->data();
        underCsr(
            csr,
            [&] {
                if (extrapolate)
                {
                    mSimd.vTabiExtrp(x->data(), scale, offset, t, M, o->data(), n);
                    mSimd.vTabiExtrp(inPlace.data(), scale, offset, t, M, inPlace.data(), n);
                }
                else
                {
                    mSimd.vTabi(x->data(), scale, offset, t, M, o->data(), n);
                    mSimd.vTabi(inPlace.data(), scale, offset, t, M, inPlace.data(), n);
                }
            },
            [&] {
                for (unsigned i = 0; i < n; ++i)
                    want[i] = model::tabi(mMode, extrapolate, tb, x->data()[i], scale, offset,
                                          model::inBlock(mMode.tableBlockForm, mMode.tableStep, i, n));
            });
        std::ostringstream where;
        where << (extrapolate ? "vTabiExtrp" : "vTabi") << " M " << M << " n " << n << ", " << at;
        EXPECT_TRUE(o->canariesIntact()) << where.str();
        matches(o->data(), want, where.str()) && matches(inPlace.data(), want, where.str() + ", in place");
    }

    void interpolation()
    {
        const unsigned W = mMode.quadStep;
        everywhere([&](unsigned csr, const Layout& layout, DataSet set, const std::string& at) {
            for (unsigned M : {3u, 4u, 40u})
                for (unsigned n : sizes(W))
                    interpQuad(csr, layout, set, M, n, at);
        });
    }

    void interpQuad(unsigned csr, const Layout& layout, DataSet set, unsigned M, unsigned n, const std::string& at)
    {
        auto *table = buffer(M, layout, 0), *x = buffer(n, layout, 1), *o = buffer(n, layout, 2);
        Generator<T> gen(M * 31 + n);
        std::mt19937 rng(M + n);
        gen.fill(table->data(), M, set);
        // Positions below M - 1 (the operation has no upper limit), NaN and -inf.
        const T top = std::nextafter(T(M - 1), T(0));
        for (unsigned i = 0; i < n; ++i)
        {
            T& p = x->data()[i];
            switch (rng() % 6)
            {
            case 0: p = T(int(rng() % (M - 1))); break;
            case 1: p = set == DataSet::Specials ? (rng() % 2 ? std::numeric_limits<T>::quiet_NaN() : -std::numeric_limits<T>::infinity()) : top; break;
            default: p = T(rng() % 10000) / T(10000) * (T(M) + T(2)) - T(3); break;
            }
            if (!(p < top) && !std::isnan(p))
                p = top;
        }
        std::vector<T> want(n), inPlace(x->data(), x->data() + n);
        underCsr(
            csr,
            [&] {
                mSimd.vInterpQuad(table->data(), x->data(), o->data(), n);
                mSimd.vInterpQuad(table->data(), inPlace.data(), inPlace.data(), n);
            },
            [&] {
                for (unsigned i = 0; i < n; ++i)
                    want[i] = model::interpQuad(mMode, table->data(), x->data()[i],
                                                model::inBlock(mMode.tableBlockForm, mMode.quadStep, i, n));
            });
        std::ostringstream where;
        where << "vInterpQuad M " << M << " n " << n << ", " << at;
        EXPECT_TRUE(o->canariesIntact()) << where.str();
        matches(o->data(), want, where.str()) && matches(inPlace.data(), want, where.str() + ", in place");
    }

    void polynomials()
    {
        everywhere([&](unsigned csr, const Layout& layout, DataSet set, const std::string& at) {
            for (unsigned K : {0u, 1u, 2u, 4u, 7u, 70u})
                for (unsigned n : sizes(32))
                    poly(csr, layout, set, K, n, at);
        });
    }

    void poly(unsigned csr, const Layout& layout, DataSet set, unsigned K, unsigned n, const std::string& at)
    {
        auto *c = buffer(K, layout, 0), *x = buffer(n, layout, 1), *o = buffer(n, layout, 2);
        Generator<T> gen(K * 17 + n);
        std::mt19937 rng(K + n);
        gen.fill(c->data(), K, DataSet::Random);
        for (unsigned i = 0; i < n; ++i) // mostly moderate values, so high powers stay finite
            x->data()[i] = rng() % 4 == 0 ? gen.value(set) : T(int(rng() % 4001) - 2000) / T(1000);
        std::vector<T> want(n), inPlace(x->data(), x->data() + n);
        // K = 0 reads no coefficient, K = 1 no input.
        const T* coefficients = K == 0 ? nullptr : c->data();
        underCsr(
            csr,
            [&] {
                mSimd.vPoly(K == 1 ? nullptr : x->data(), coefficients, K, o->data(), n);
                mSimd.vPoly(inPlace.data(), coefficients, K, inPlace.data(), n);
            },
            [&] {
                for (unsigned i = 0; i < n; ++i)
                    want[i] = model::poly(mMode, c->data(), K, x->data()[i]);
            });
        std::ostringstream where;
        where << "vPoly K " << K << " n " << n << ", " << at;
        EXPECT_TRUE(o->canariesIntact()) << where.str();
        matches(o->data(), want, where.str()) && matches(inPlace.data(), want, where.str() + ", in place");
    }

    void biquads()
    {
        everywhere([&](unsigned csr, const Layout& layout, DataSet set, const std::string& at) {
            for (unsigned sections : {0u, 1u, 2u, 3u, 4u, 5u, 9u})
                for (unsigned n : {0u, 1u, 7u, 64u})
                    biquad(csr, layout, set, sections, n, at);
        });
    }

    // The block in two calls against the model in one: the state carries over.
    void biquad(unsigned csr, const Layout& layout, DataSet set, unsigned sections, unsigned n, const std::string& at)
    {
        auto *x = buffer(n, layout, 0), *c = buffer(6 * sections, layout, 1), *s = buffer(2 * sections, layout, 2);
        Generator<T> gen(sections * 11 + n);
        std::mt19937 rng(sections + n);
        auto uniform = [&rng](T lo, T hi) { return lo + (hi - lo) * T(rng() % 100000) / T(100000); };
        for (unsigned k = 0; k < sections; ++k)
        {
            T* q = c->data() + 6 * k;
            q[0] = uniform(-1, 1), q[1] = uniform(-2, 2), q[2] = uniform(-1, 1);
            q[3] = std::numeric_limits<T>::quiet_NaN(); // a0 is never read
            q[4] = uniform(-1.8f, 1.8f), q[5] = uniform(0, 0.9f);
            s->data()[2 * k] = uniform(-1, 1), s->data()[2 * k + 1] = uniform(-1, 1);
        }
        gen.fill(x->data(), n, set);
        std::vector<T> want(x->data(), x->data() + n), state(s->data(), s->data() + 2 * sections);
        const unsigned first = n / 3;
        underCsr(
            csr,
            [&] {
                mSimd.vBiquadProcess(x->data(), first, c->data(), s->data(), sections);
                mSimd.vBiquadProcess(x->data() + first, n - first, c->data(), s->data(), sections);
            },
            [&] { model::biquad(mMode, want.data(), n, c->data(), state.data(), sections); });
        std::ostringstream where;
        where << "vBiquadProcess sections " << sections << " n " << n << ", " << at;
        EXPECT_TRUE(x->canariesIntact() && s->canariesIntact()) << where.str();
        matches(x->data(), want, where.str()) && matches(s->data(), state, where.str() + ", state");
    }

private:
    // Guarded arrays are reused across cases (mapping pages is the slow part);
    // slot tells apart arrays of one case.
    GuardedArray<T>* buffer(unsigned n, const Layout& l, int slot)
    {
        auto& a = mPool[{n, &l, slot}];
        if (!a)
            a = std::make_unique<GuardedArray<T>>(n, l.placement, l.elementOffset * sizeof(T));
        a->resetCanaries();
        return a.get();
    }

    const MRVSIMD& mSimd;
    model::FilterMode mMode;
    std::map<std::tuple<unsigned, const Layout*, int>, std::unique_ptr<GuardedArray<T>>> mPool;
};

class FiltersSuite : public PerBackend
{
};

TEST_P(FiltersSuite, BiquadCascadesMatchModel)
{
    Harness<float>(*simd, GetParam()).biquads();
    Harness<double>(*simd, GetParam()).biquads();
}

TEST_P(FiltersSuite, ConvolutionAndDecimationMatchModel)
{
    Harness<float>(*simd, GetParam()).convAndDecimation();
    Harness<double>(*simd, GetParam()).convAndDecimation();
}

TEST_P(FiltersSuite, TableLookupsMatchModel)
{
    Harness<float>(*simd, GetParam()).tables();
    Harness<double>(*simd, GetParam()).tables();
}

TEST_P(FiltersSuite, QuadraticInterpolationMatchesModel)
{
    Harness<float>(*simd, GetParam()).interpolation();
    Harness<double>(*simd, GetParam()).interpolation();
}

TEST_P(FiltersSuite, PolynomialsMatchModel)
{
    Harness<float>(*simd, GetParam()).polynomials();
    Harness<double>(*simd, GetParam()).polynomials();
}

MRV_INSTANTIATE_PER_BACKEND(FiltersSuite);
} // namespace
