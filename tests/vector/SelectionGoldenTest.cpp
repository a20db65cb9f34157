// Known values for the selection family, independent of the model: results at
// equality, for NaN and signed zeros, the sign split of infinities, the one rule
// for signed thresholds of any sign, triangle waves within [0, 1]. Each row is
// repeated over 67 elements so that it runs in blocks and in the tail of every
// back-end.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "BackendFixtures.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
// Runs the selection operations of MRVSIMD on short hand-written rows and compares the results
// with hand-written expectations. checkSelections holds the rows, and expectPattern stretches each
// one to kLength elements, calls the operation through a Kernel and checks the outputs. Two typed
// tests run the rows for float and double on the back-end that the fixture supplies as simd. Two
// further tests call simd directly, for in-place arguments and for changed rounding modes.
constexpr unsigned kLength = 67; // two blocks of 32 and a tail of 3 at the widest step

template <class T>
const T nan = std::numeric_limits<T>::quiet_NaN();
template <class T>
const T inf = std::numeric_limits<T>::infinity();

template <class T>
T negativeNaN()
{
    // The minus flips the sign bit, so this NaN differs from nan<T> in sign; vSignedThreshold
    // carries that sign into its result.
    return -std::numeric_limits<T>::quiet_NaN();
}

template <class T>
using Kernel = std::function<void(const std::vector<const T*>& in, const std::vector<T*>& out, unsigned n)>;

// Every output element i equals want[k][i % pattern]; an expected NaN matches any NaN.
template <class T>
void expectPattern(const char* what, const std::vector<std::vector<T>>& inputs,
                   const std::vector<std::vector<T>>& want, const Kernel<T>& run)
{
    // No row expects -777, so an element the kernel fails to write shows up as a mismatch.
    std::vector<std::vector<T>> in(inputs.size()), out(want.size(), std::vector<T>(kLength, T(-777)));
    std::vector<const T*> inPtr;
    std::vector<T*> outPtr;
    for (size_t k = 0; k < inputs.size(); ++k)
    {
        for (unsigned i = 0; i < kLength; ++i)
            in[k].push_back(inputs[k][i % inputs[k].size()]);
        // The pointer is taken after the last push_back on in[k], since an earlier one could
        // dangle when the vector grows.
        inPtr.push_back(in[k].data());
    }
    for (auto& o : out)
        outPtr.push_back(o.data());
    run(inPtr, outPtr, kLength);
    for (size_t k = 0; k < want.size(); ++k)
        for (unsigned i = 0; i < kLength; ++i)
        {
            // Each expected row wraps at its own length, so it must be as long as its input row or
            // a period that fits it.
            const T w = want[k][i % want[k].size()], got = out[k][i];
            if (std::isnan(w))
                EXPECT_TRUE(std::isnan(got)) << what << ": output " << k << " element " << i << " is " << got;
            else
                EXPECT_TRUE(sameBits(got, w)) << what << ": output " << k << " element " << i << " is " << got
                                              << ", expected " << w;
        }
}

class SelectionGolden : public PerBackend
{
protected:
    template <class T>
    void checkSelections()
    {
        const MRVSIMD& k = *simd;
        const T n0 = -T(0), p0 = T(0);
        // The rule is x > y ? x : y, so a tie or a NaN gives the second operand: (+0, -0) gives
        // -0, (NaN, 1) gives 1 and (1, NaN) gives NaN.
        expectPattern<T>("vMax", {{nan<T>, 1, p0, n0, 3, nan<T>}, {1, nan<T>, n0, p0, nan<T>, 3}},
                         {{1, nan<T>, n0, p0, nan<T>, 3}},
                         [&](auto in, auto out, unsigned n) { k.vMax(in[0], in[1], out[0], n); });
        expectPattern<T>("vMaxMag", {{-3, nan<T>, -5, -2}, {2, -2, 3, -2}}, {{3, 2, 5, 2}},
                         [&](auto in, auto out, unsigned n) { k.vMaxMag(in[0], in[1], out[0], n); });
        expectPattern<T>("vClip [-1, 1]", {{T(0.5), 2, -3, nan<T>, -1, n0}}, {{T(0.5), 1, -1, -1, -1, n0}},
                         [&](auto in, auto out, unsigned n) { k.vClip(in[0], T(-1), T(1), out[0], n); });
        // With crossed bounds the upper one wins: 0.5 is raised to 1, then 1 < -1 is false and the
        // result is -1.
        expectPattern<T>("vClip [1, -1]", {{T(0.5), 2, -3, nan<T>}}, {{-1, -1, -1, -1}},
                         [&](auto in, auto out, unsigned n) { k.vClip(in[0], T(1), T(-1), out[0], n); });
        // A NaN lower bound becomes the intermediate value, which then fails t < 3 and gives 3; a
        // NaN upper bound fails t < hi and is itself returned.
        expectPattern<T>("vClip NaN bounds", {{T(0.5), 2}}, {{T(3), T(3)}, {nan<T>, nan<T>}},
                         [&](auto in, auto out, unsigned n) {
                             k.vClip(in[0], nan<T>, T(3), out[0], n);
                             k.vClip(in[0], T(0), nan<T>, out[1], n);
                         });
        expectPattern<T>("vThreshold 0.5", {{T(0.7), T(0.5), T(0.2), nan<T>}}, {{T(0.7), T(0.5), T(0.5), T(0.5)}},
                         [&](auto in, auto out, unsigned n) { k.vThreshold(in[0], T(0.5), out[0], n); });
        expectPattern<T>("vThreshSignedConst 0.5, 2", {{T(0.5), T(0.4), nan<T>, T(1.5)}}, {{2, -2, -2, 2}},
                         [&](auto in, auto out, unsigned n) { k.vThreshSignedConst(in[0], T(0.5), T(2), out[0], n); });
        // The negated constant is -0, so this row needs a comparison that tells the two zeros
        // apart.
        expectPattern<T>("vThreshSignedConst c = 0", {{T(1), T(-1)}}, {{p0, n0}},
                         [&](auto in, auto out, unsigned n) { k.vThreshSignedConst(in[0], T(0), T(0), out[0], n); });
        expectPattern<T>("vSignedThreshold 0.25", {{T(0.1), T(-0.1), p0, n0, T(-0.5), nan<T>, negativeNaN<T>()}},
                         {{T(0.25), T(-0.25), T(0.25), T(-0.25), T(-0.5), T(0.25), T(-0.25)}},
                         [&](auto in, auto out, unsigned n) { k.vSignedThreshold(in[0], T(0.25), out[0], n); });
        // One rule for any threshold: a negative one passes every element but a
        // NaN, which takes its magnitude; -0 passes signed zeros; NaN passes all.
        expectPattern<T>("vSignedThreshold -1", {{T(0.1), T(-0.1), p0, n0, nan<T>, negativeNaN<T>()}},
                         {{T(0.1), T(-0.1), p0, n0, T(1), T(-1)}},
                         [&](auto in, auto out, unsigned n) { k.vSignedThreshold(in[0], T(-1), out[0], n); });
        expectPattern<T>("vSignedThreshold -0", {{p0, n0, T(-3)}}, {{p0, n0, T(-3)}},
                         [&](auto in, auto out, unsigned n) { k.vSignedThreshold(in[0], n0, out[0], n); });
        expectPattern<T>("vSignedThreshold NaN", {{T(0.1), n0, T(-7), inf<T>}}, {{T(0.1), n0, T(-7), inf<T>}},
                         [&](auto in, auto out, unsigned n) { k.vSignedThreshold(in[0], nan<T>, out[0], n); });
        // -0 satisfies x >= 0 and stays in the first output with its sign, while NaN fails the
        // comparison and goes to the second.
        const std::vector<T> split = {2, -3, n0, inf<T>, -inf<T>, nan<T>};
        expectPattern<T>("vSignSplit magnitudes", {split},
                         {{2, p0, n0, inf<T>, p0, p0}, {p0, 3, p0, p0, inf<T>, nan<T>}},
                         [&](auto in, auto out, unsigned n) { k.vSignSplit(in[0], out[0], out[1], n, true); });
        expectPattern<T>("vSignSplit values", {split}, {{2, p0, n0, inf<T>, p0, p0}, {p0, -3, p0, p0, -inf<T>, nan<T>}},
                         [&](auto in, auto out, unsigned n) { k.vSignSplit(in[0], out[0], out[1], n, false); });
        // The wave is 2A times the distance of F * x from the nearest integer: x = 3 gives 0.75,
        // distance 0.25, result 4 * 0.25 = 1.
        expectPattern<T>("vTri A 2, F 0.25", {{0, 1, 2, 3, 4, -1}}, {{0, 1, 2, 1, 0, 1}},
                         [&](auto in, auto out, unsigned n) { k.vTri(in[0], T(2), T(0.25), out[0], n); });
        expectPattern<T>("vTri A 1, F 1", {{0, T(0.25), T(0.5), T(0.75), nan<T>, inf<T>}},
                         {{0, T(0.5), 1, T(0.5), nan<T>, nan<T>}},
                         [&](auto in, auto out, unsigned n) { k.vTri(in[0], T(1), T(1), out[0], n); });
        // Rounding by floor(x + 0.5) would fail here, because the sum itself rounds up to 1.
        const T justBelowHalf = std::nextafter(T(0.5), T(0));
        // These are 2^23 + 1 and 2^52 + 1, where the type has no fraction bits left, so the
        // distance to the nearest integer must be 0.
        const T bigOdd = std::is_same_v<T, float> ? T(8388609) : T(4503599627370497.0);
        expectPattern<T>("vTriNorm", {{0, T(0.25), T(0.5), T(0.75), 1, T(-0.25), T(1.5), justBelowHalf, bigOdd, -bigOdd}},
                         {{0, T(0.5), 1, T(0.5), 0, T(0.5), 1, 1 - 2 * (T(0.5) - justBelowHalf), 0, 0}},
                         [&](auto in, auto out, unsigned n) { k.vTriNorm(in[0], out[0], n); });
    }
};

TEST_P(SelectionGolden, FloatRows) { checkSelections<float>(); }
TEST_P(SelectionGolden, DoubleRows) { checkSelections<double>(); }

// In place: the output is the input array.
TEST_P(SelectionGolden, InPlaceCallsGiveTheSameRows)
{
    std::vector<float> a(kLength), p(kLength);
    for (unsigned i = 0; i < kLength; ++i)
        a[i] = i % 2 ? -float(i) : float(i);
    // The split overwrites q, and a has to keep its values for the clip below.
    std::vector<float> q = a;
    // The second output is the input itself, so each element must be read before its magnitude or
    // zero is stored over it.
    simd->vSignSplit(q.data(), p.data(), q.data(), kLength, true);
    for (unsigned i = 0; i < kLength; ++i)
    {
        EXPECT_EQ(p[i], i % 2 ? 0.0f : float(i));
        EXPECT_EQ(q[i], i % 2 ? float(i) : 0.0f);
    }
    simd->vClip(a.data(), -10.0f, 10.0f, a.data(), kLength);
    for (unsigned i = 0; i < kLength; ++i)
        EXPECT_EQ(a[i], std::min(std::max(i % 2 ? -float(i) : float(i), -10.0f), 10.0f));
}

// The triangle waves take the nearest integer whatever the rounding mode.
TEST_P(SelectionGolden, TrianglesIgnoreTheRoundingMode)
{
    // MXCSR belongs to the thread, so it is put back at the end; the EXPECT checks do not leave
    // the function early.
    const unsigned saved = _mm_getcsr();
    // The rounding field set to down, up and toward zero; 0x1F80 keeps the floating-point
    // exceptions masked.
    for (unsigned mode : {0x2000u, 0x4000u, 0x6000u})
    {
        _mm_setcsr(0x1F80 | mode);
        // The nearest integer to 0.75 is 1, giving 2 * 0.25 = 0.5; rounding down or toward zero
        // would pick 0 and give 1.5.
        std::vector<double> x(kLength, 0.75), o(kLength);
        simd->vTriNorm(x.data(), o.data(), kLength);
        for (double v : o)
            EXPECT_EQ(v, 0.5) << "MXCSR " << std::hex << mode;
        simd->vTri(x.data(), 1.0, 1.0, o.data(), kLength);
        for (double v : o)
            EXPECT_EQ(v, 0.5) << "MXCSR " << std::hex << mode;
    }
    _mm_setcsr(saved);
}

MRV_INSTANTIATE_PER_BACKEND(SelectionGolden);
} // namespace
