// Every element-wise operation on every back-end this processor runs, bit for
// bit against the scalar model: many sizes around each block width, aligned
// and misaligned arrays, random and special values, in-place calls, several
// MXCSR modes, and guard pages around every array.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "ArraySuite.h"
#include "BackendFixtures.h"
#include "ElementwiseModel.h"
#include "GuardedArray.h"
#include "TestData.h"

using namespace mrvtest;

namespace
{
template <class T>
struct Call
{
    std::array<const T*, 4> in{};
    std::array<T*, 2> out{};
    std::array<T, 2> s{};
    unsigned n = 0;
};

template <class T>
struct OpCase
{
    const char* name;
    int inputs, outputs;
    // Read-modify-write forms: output k starts as a copy of input presets[k] (-1: none).
    std::array<int, 2> presets;
    bool pinnedBits;   // NaN payloads and signs must match too
    bool exactUnderDaz; // the model reproduces it with denormals-are-zero set
    // In-place variants: each lists (output, input) pairs that are one array.
    std::vector<std::vector<std::pair<int, int>>> inPlace;
    void (*run)(const MRVSIMD&, const Call<T>&);
    T (*element)(const model::Mode&, const Call<T>&, unsigned i, int output);
};

template <class T>
std::vector<OpCase<T>> elementwiseOps()
{
    using M = const model::Mode&;
    using C = const Call<T>&;
    const std::vector<std::vector<std::pair<int, int>>> anyInput1 = {{{0, 0}}};
    const std::vector<std::vector<std::pair<int, int>>> anyInput2 = {{{0, 0}}, {{0, 1}}};
    const std::vector<std::vector<std::pair<int, int>>> anyInput3 = {{{0, 0}}, {{0, 1}}, {{0, 2}}};
    const std::vector<std::vector<std::pair<int, int>>> anyInput4 = {{{0, 0}}, {{0, 1}}, {{0, 2}}, {{0, 3}}};
    const std::array<int, 2> none = {-1, -1};
    // clang-format off
    return {
        {"svDiv", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.svDiv(c.s[0], c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.s[0] / c.in[0][i]; }},
        {"vRec", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vRec(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return T(1) / c.in[0][i]; }},
        {"vAdd(a,io)", 2, 1, {1, -1}, false, true, {},
         [](const MRVSIMD& k, C c) { k.vAdd(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] + c.in[1][i]; }},
        {"vAdd", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vAdd(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] + c.in[1][i]; }},
        {"vSub", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vSub(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] - c.in[1][i]; }},
        {"vMul(a,io)", 2, 1, {1, -1}, false, true, {},
         [](const MRVSIMD& k, C c) { k.vMul(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[1][i]; }},
        {"vMul", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vMul(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[1][i]; }},
        {"vDiv", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vDiv(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] / c.in[1][i]; }},
        {"vsDiv", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsDiv(c.in[0], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] / c.s[0]; }},
        {"vsAdd", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsAdd(c.in[0], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.s[0] + c.in[0][i]; }},
        {"vsMul", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsMul(c.in[0], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.s[0] * c.in[0][i]; }},
        {"vSq(io)", 1, 1, {0, -1}, false, true, {},
         [](const MRVSIMD& k, C c) { k.vSq(c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[0][i]; }},
        {"vSq", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vSq(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[0][i]; }},
        {"vAbs", 1, 1, none, true, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vAbs(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::abs(c.in[0][i]); }},
        {"vNeg", 1, 1, none, true, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vNeg(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::neg(c.in[0][i]); }},
        {"vCopySign", 2, 1, none, true, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vCopySign(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::copySign(c.in[0][i], c.in[1][i]); }},
        {"vFloor", 1, 1, none, false, false, anyInput1,
         [](const MRVSIMD& k, C c) { k.vFloor(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::floor(c.in[0][i]); }},
        {"vFrac", 1, 1, none, false, false, anyInput1,
         [](const MRVSIMD& k, C c) { k.vFrac(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::frac(c.in[0][i]); }},
        {"vClr", 0, 1, none, true, true, {},
         [](const MRVSIMD& k, C c) { k.vClr(c.out[0], c.n); },
         [](M, C, unsigned, int) { return T(0); }},
        {"vFill", 0, 1, none, true, true, {},
         [](const MRVSIMD& k, C c) { k.vFill(c.out[0], c.s[0], c.n); },
         [](M, C c, unsigned, int) { return c.s[0]; }},
        {"vSwap", 2, 2, {0, 1}, true, true, {},
         [](const MRVSIMD& k, C c) { k.vSwap(c.out[0], c.out[1], c.n); },
         [](M, C c, unsigned i, int o) { return c.in[1 - o][i]; }},
        {"vMulAdd", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vMulAdd(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.in[1][i], c.in[2][i]); }},
        {"vMulSub", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vMulSub(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::msub(m, c.in[0][i], c.in[1][i], c.in[2][i]); }},
        {"vMulMul", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vMulMul(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] * c.in[1][i]) * c.in[2][i]; }},
        {"vMulMulAdd", 4, 1, none, false, true, anyInput4,
         [](const MRVSIMD& k, C c) { k.vMulMulAdd(c.in[0], c.in[1], c.in[2], c.in[3], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.in[1][i], T(c.in[2][i] * c.in[3][i])); }},
        {"vMulMulSub", 4, 1, none, false, true, anyInput4,
         [](const MRVSIMD& k, C c) { k.vMulMulSub(c.in[0], c.in[1], c.in[2], c.in[3], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::msub(m, c.in[0][i], c.in[1][i], T(c.in[2][i] * c.in[3][i])); }},
        {"vAddMul", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vAddMul(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] + c.in[1][i]) * c.in[2][i]; }},
        {"vSubMul", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vSubMul(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] - c.in[1][i]) * c.in[2][i]; }},
        {"vSubsMul", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vSubsMul(c.in[0], c.in[1], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] - c.in[1][i]) * c.s[0]; }},
        {"vsMulAdd", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vsMulAdd(c.in[0], c.s[0], c.in[1], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.s[0], c.in[1][i]); }},
        {"vsMulsAdd", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsMulsAdd(c.in[0], c.s[0], c.s[1], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.s[0], c.s[1]); }},
        {"vsMulsMulAdd", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vsMulsMulAdd(c.in[0], c.s[0], c.in[1], c.s[1], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.s[0], T(c.in[1][i] * c.s[1])); }},
        {"vCrossfade", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vCrossfade(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::crossfade(m, i, c.n, c.in[0][i], c.in[1][i], c.in[2][i]); }},
        {"vMidSide encode", 2, 2, none, false, true, {{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}},
         [](const MRVSIMD& k, C c) { k.vMidSide(c.in[0], c.in[1], c.out[0], c.out[1], c.n, true); },
         [](M, C c, unsigned i, int o) {
             return o == 0 ? (c.in[0][i] + c.in[1][i]) * T(0.5) : (c.in[0][i] - c.in[1][i]) * T(0.5); }},
        {"vMidSide decode", 2, 2, none, false, true, {{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}},
         [](const MRVSIMD& k, C c) { k.vMidSide(c.in[0], c.in[1], c.out[0], c.out[1], c.n, false); },
         [](M, C c, unsigned i, int o) { return o == 0 ? c.in[0][i] + c.in[1][i] : c.in[0][i] - c.in[1][i]; }},
    };
    // clang-format on
}

// The crossfade's block width W, the one step an element model needs.
constexpr Steps kCrossfadeSteps{8, 4, 16, 8, 16, 8};

// An element-wise case as the array suite runs it: arrays of n values, the
// model applied element by element to the original inputs.
template <class T>
ArrayOp<T> asArrayOp(const OpCase<T>& op)
{
    const auto run = op.run;
    const auto element = op.element;
    auto kernelRun = [run](const MRVSIMD& k, const ArrayCall<T>& call) {
        Call<T> c;
        std::copy(call.in.begin(), call.in.end(), c.in.begin());
        std::copy(call.out.begin(), call.out.end(), c.out.begin());
        c.s = call.s;
        c.n = call.n;
        run(k, c);
    };
    auto model = [element](const ModelMode& mode, const In<T>& in, Out<T>& out, const std::array<T, 2>& s,
                           unsigned n) {
        Call<T> c;
        for (size_t k = 0; k < in.size(); ++k)
            c.in[k] = in[k].data();
        c.s = s;
        c.n = n;
        const model::Mode m{mode.fused, mode.step};
        for (size_t o = 0; o < out.size(); ++o)
            for (unsigned i = 0; i < n; ++i)
                out[o][i] = element(m, c, i, int(o));
    };
    return {op.name,        unsigned(op.inputs), unsigned(op.outputs), 1, 1, {op.presets[0], op.presets[1], -1, -1},
            kCrossfadeSteps, op.pinnedBits,       op.exactUnderDaz,     op.inPlace, kernelRun, model};
}

template <class T>
std::vector<ArrayOp<T>> elementwiseArrayOps()
{
    std::vector<ArrayOp<T>> ops;
    for (const OpCase<T>& op : elementwiseOps<T>())
        ops.push_back(asArrayOp(op));
    return ops;
}

class ElementwiseSuite : public PerBackend
{
};

TEST_P(ElementwiseSuite, FloatMatchesModelBitForBit)
{
    ArraySuite<float>(*simd, GetParam(), elementwiseArrayOps<float>()).runAll();
}

TEST_P(ElementwiseSuite, DoubleMatchesModelBitForBit)
{
    ArraySuite<double>(*simd, GetParam(), elementwiseArrayOps<double>()).runAll();
}

// The integer operations: wrapping add and multiply, and int times real with
// truncation, under the same guard pages.
TEST_P(ElementwiseSuite, IntegerOperationsMatchModel)
{
    const int specials[] = {0, 1, -1, 7, -7, 65536, INT32_MAX, INT32_MIN, 16777217, 1 << 30, 123456789};
    for (unsigned n : kArraySizes)
        for (Placement where : {Placement::AtPageEnd, Placement::AtPageStart})
            for (int shift : {0, 1, 32}) // 64-byte aligned, one element off, 32 bytes off
            {
                auto offset = [shift](size_t element) { return shift == 1 ? element : size_t(shift); };
                GuardedArray<int> a(n, where, offset(sizeof(int))), o(n, where, offset(sizeof(int)));
                GuardedArray<float> bf(n, where, offset(sizeof(float)));
                GuardedArray<double> bd(n, where, offset(sizeof(double)));
                std::mt19937 rng(n);
                for (unsigned i = 0; i < n; ++i)
                {
                    a.data()[i] = (i % 3 == 0) ? specials[rng() % 11] : int(rng());
                    bf.data()[i] = std::ldexp(float(int(rng() % 2001) - 1000) / 64.0f, int(rng() % 20) - 4);
                    bd.data()[i] = i % 5 == 0 ? std::nan("") : double(bf.data()[i]) * 1.1;
                }
                for (int s : {3, -1, INT32_MIN, 65536})
                {
                    simd->vsAdd(a.data(), s, o.data(), n);
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_EQ(o.data()[i], int(uint32_t(a.data()[i]) + uint32_t(s))) << "vsAdd int, n " << n;
                    simd->vsMul(a.data(), s, o.data(), n);
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_EQ(o.data()[i], int(uint32_t(a.data()[i]) * uint32_t(s))) << "vsMul int, n " << n;
                }
                simd->vMul(a.data(), bf.data(), o.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(o.data()[i], model::intTimesReal(a.data()[i], bf.data()[i])) << "int x float, n " << n;
                simd->vMul(a.data(), bd.data(), o.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(o.data()[i], model::intTimesReal(a.data()[i], bd.data()[i])) << "int x double, n " << n;
                // In place: the int input is the output.
                std::vector<int> before(a.data(), a.data() + n);
                simd->vsAdd(a.data(), 5, a.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(a.data()[i], int(uint32_t(before[i]) + 5u));
                ASSERT_TRUE(a.canariesIntact() && o.canariesIntact()) << "n " << n;
            }
}

// vSwap of an array with itself leaves it unchanged.
TEST_P(ElementwiseSuite, SwapWithItselfKeepsTheArray)
{
    GuardedArray<double> a(37, Placement::AtPageEnd, 0);
    for (unsigned i = 0; i < 37; ++i)
        a.data()[i] = i * 1.5;
    simd->vSwap(a.data(), a.data(), 37);
    for (unsigned i = 0; i < 37; ++i)
        EXPECT_EQ(a.data()[i], i * 1.5);
}

MRV_INSTANTIATE_PER_BACKEND(ElementwiseSuite);
} // namespace
