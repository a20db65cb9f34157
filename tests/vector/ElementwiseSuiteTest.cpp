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
// Checks the element-wise kernels through a table in which a row pairs a kernel call with a
// formula for one element. elementwiseOps builds the rows for float or double, elementOp wraps the
// two functions of a row into the form ArraySuite runs, and the first two tests hand the table to
// runAll. Both functions of a row take their arrays, scalars and length from the same Call, so
// they agree on which input is which. The integer kernels mix element types and don't fit the
// table, so a test of their own compares them with wrapping arithmetic and a truncation model on
// guarded arrays.
template <class T>
struct Call
{
    // Numbered as in the model's formula. A read-modify-write row still has its preset input here,
    // but the kernel reaches that data through out: vAdd(a,io) is modelled as in[0] + in[1], while
    // the kernel gets in[0] and out[0].
    std::array<const T*, 4> in{};
    // Filled for kernel calls only. In the model's Call both pointers stay null, so an element
    // function must return its value and never touch out.
    std::array<T*, 2> out{};
    // Scalar operands, in the order the formulas use them: vsMulsAdd multiplies by s[0] and adds
    // s[1].
    std::array<T, 2> s{};
    unsigned n = 0;
};

// The crossfade's block width W, the one step an element model needs.
constexpr Steps kCrossfadeSteps{8, 4, 16, 8, 16, 8};

// An element-wise operation as the array suite runs it (fields as in ArrayOp):
// arrays of n values; element gives output `output` at i from the original
// inputs. Output k of a read-modify-write form starts as a copy of input
// presets[k] (-1: none).
template <class T>
ArrayOp<T> elementOp(const char* name, int inputs, int outputs, std::array<int, 2> presets, bool pinnedBits,
                     bool exactUnderDaz, Aliases inPlace, void (*run)(const MRVSIMD&, const Call<T>&),
                     T (*element)(const model::Mode&, const Call<T>&, unsigned i, int output))
{
    // The function pointer is captured by value, so the returned operation stays usable after
    // elementOp has returned. std::copy checks no sizes: the suite's call must bring at most four
    // inputs and two outputs, or the copies run past the arrays of Call.
    auto kernelRun = [run](const MRVSIMD& k, const ArrayCall<T>& call) {
        Call<T> c;
        std::copy(call.in.begin(), call.in.end(), c.in.begin());
        std::copy(call.out.begin(), call.out.end(), c.out.begin());
        c.s = call.s;
        c.n = call.n;
        run(k, c);
    };
    // Fills the expected outputs by asking element for one value at a time. Since element reads
    // the inputs and not earlier results, an in-place kernel call is held to the same values as
    // one with separate arrays. The out vectors must already hold n elements, because they are
    // written by index.
    auto model = [element](const ModelMode& mode, const In<T>& in, Out<T>& out, const std::array<T, 2>& s,
                           unsigned n) {
        Call<T> c;
        for (size_t k = 0; k < in.size(); ++k)
            c.in[k] = in[k].data();
        c.s = s;
        // The crossfade formula needs the length as well as i, because its result depends on the
        // position within the array; the other formulas ignore n.
        c.n = n;
        // Matters to the madd, msub and crossfade rows. The others leave this parameter unnamed,
        // so their expected values are the same in every mode.
        const model::Mode m{mode.fused, mode.step};
        for (size_t o = 0; o < out.size(); ++o)
            for (unsigned i = 0; i < n; ++i)
                out[o][i] = element(m, c, i, int(o));
    };
    // Values go by position and must follow the field order of ArrayOp. The casts are needed
    // because braces reject an int variable where an unsigned is expected. The two presets are
    // padded to four with -1, no copy.
    return {name,           unsigned(inputs), unsigned(outputs), 1, 1, {presets[0], presets[1], -1, -1},
            kCrossfadeSteps, pinnedBits,       exactUnderDaz,     std::move(inPlace), kernelRun, model};
}

// The rows for one element type. pinnedBits is true where a row does no arithmetic but moves, sets
// or re-signs values: vAbs, vNeg, vCopySign, vClr, vFill and vSwap. exactUnderDaz is false for
// vFloor and vFrac alone. A new row must give its inputs the same numbers in the kernel call and
// in the formula.
template <class T>
std::vector<ArrayOp<T>> elementwiseOps()
{
    // Going through a pointer with T already fixed lets the captureless lambdas convert to the
    // function pointer parameters; a direct call would try to deduce T from them and fail. The
    // conversion also needs a formula to return exactly T, hence the T(0) and T(0.5) constants.
    const auto op = &elementOp<T>;
    using M = const model::Mode&;
    using C = const Call<T>&;
    // An inner pair is {output, input} sharing one array, and an outer entry is one in-place
    // layout to run. anyInput3 thus places output 0 on input 0, then on input 1, then on input 2.
    const Aliases anyInput1 = {{{0, 0}}};
    const Aliases anyInput2 = {{{0, 0}}, {{0, 1}}};
    const Aliases anyInput3 = {{{0, 0}}, {{0, 1}}, {{0, 2}}};
    const Aliases anyInput4 = {{{0, 0}}, {{0, 1}}, {{0, 2}}, {{0, 3}}};
    // For rows whose outputs start without input data. By contrast {1, -1} starts output 0 as a
    // copy of input 1, and vSwap's {0, 1} starts both outputs as their own inputs, so output o
    // must end as input 1 - o.
    const std::array<int, 2> none = {-1, -1};
    // clang-format off
    return {
        op("svDiv", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.svDiv(c.s[0], c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.s[0] / c.in[0][i]; }),
        op("vRec", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vRec(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return T(1) / c.in[0][i]; }),
        op("vAdd(a,io)", 2, 1, {1, -1}, false, true, {},
         [](const MRVSIMD& k, C c) { k.vAdd(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] + c.in[1][i]; }),
        op("vAdd", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vAdd(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] + c.in[1][i]; }),
        op("vSub", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vSub(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] - c.in[1][i]; }),
        op("vMul(a,io)", 2, 1, {1, -1}, false, true, {},
         [](const MRVSIMD& k, C c) { k.vMul(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[1][i]; }),
        op("vMul", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vMul(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[1][i]; }),
        op("vDiv", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vDiv(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] / c.in[1][i]; }),
        op("vsDiv", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsDiv(c.in[0], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] / c.s[0]; }),
        op("vsAdd", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsAdd(c.in[0], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.s[0] + c.in[0][i]; }),
        op("vsMul", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsMul(c.in[0], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.s[0] * c.in[0][i]; }),
        op("vSq(io)", 1, 1, {0, -1}, false, true, {},
         [](const MRVSIMD& k, C c) { k.vSq(c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[0][i]; }),
        op("vSq", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vSq(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return c.in[0][i] * c.in[0][i]; }),
        op("vAbs", 1, 1, none, true, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vAbs(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::abs(c.in[0][i]); }),
        op("vNeg", 1, 1, none, true, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vNeg(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::neg(c.in[0][i]); }),
        op("vCopySign", 2, 1, none, true, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vCopySign(c.in[0], c.in[1], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::copySign(c.in[0][i], c.in[1][i]); }),
        op("vFloor", 1, 1, none, false, false, anyInput1,
         [](const MRVSIMD& k, C c) { k.vFloor(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::floor(c.in[0][i]); }),
        op("vFrac", 1, 1, none, false, false, anyInput1,
         [](const MRVSIMD& k, C c) { k.vFrac(c.in[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return model::frac(c.in[0][i]); }),
        op("vClr", 0, 1, none, true, true, {},
         [](const MRVSIMD& k, C c) { k.vClr(c.out[0], c.n); },
         [](M, C, unsigned, int) { return T(0); }),
        op("vFill", 0, 1, none, true, true, {},
         [](const MRVSIMD& k, C c) { k.vFill(c.out[0], c.s[0], c.n); },
         [](M, C c, unsigned, int) { return c.s[0]; }),
        op("vSwap", 2, 2, {0, 1}, true, true, {},
         [](const MRVSIMD& k, C c) { k.vSwap(c.out[0], c.out[1], c.n); },
         [](M, C c, unsigned i, int o) { return c.in[1 - o][i]; }),
        op("vMulAdd", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vMulAdd(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.in[1][i], c.in[2][i]); }),
        op("vMulSub", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vMulSub(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::msub(m, c.in[0][i], c.in[1][i], c.in[2][i]); }),
        op("vMulMul", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vMulMul(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] * c.in[1][i]) * c.in[2][i]; }),
        op("vMulMulAdd", 4, 1, none, false, true, anyInput4,
         [](const MRVSIMD& k, C c) { k.vMulMulAdd(c.in[0], c.in[1], c.in[2], c.in[3], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.in[1][i], T(c.in[2][i] * c.in[3][i])); }),
        op("vMulMulSub", 4, 1, none, false, true, anyInput4,
         [](const MRVSIMD& k, C c) { k.vMulMulSub(c.in[0], c.in[1], c.in[2], c.in[3], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::msub(m, c.in[0][i], c.in[1][i], T(c.in[2][i] * c.in[3][i])); }),
        op("vAddMul", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vAddMul(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] + c.in[1][i]) * c.in[2][i]; }),
        op("vSubMul", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vSubMul(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] - c.in[1][i]) * c.in[2][i]; }),
        op("vSubsMul", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vSubsMul(c.in[0], c.in[1], c.s[0], c.out[0], c.n); },
         [](M, C c, unsigned i, int) { return (c.in[0][i] - c.in[1][i]) * c.s[0]; }),
        op("vsMulAdd", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vsMulAdd(c.in[0], c.s[0], c.in[1], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.s[0], c.in[1][i]); }),
        op("vsMulsAdd", 1, 1, none, false, true, anyInput1,
         [](const MRVSIMD& k, C c) { k.vsMulsAdd(c.in[0], c.s[0], c.s[1], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.s[0], c.s[1]); }),
        op("vsMulsMulAdd", 2, 1, none, false, true, anyInput2,
         [](const MRVSIMD& k, C c) { k.vsMulsMulAdd(c.in[0], c.s[0], c.in[1], c.s[1], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::madd(m, c.in[0][i], c.s[0], T(c.in[1][i] * c.s[1])); }),
        op("vCrossfade", 3, 1, none, false, true, anyInput3,
         [](const MRVSIMD& k, C c) { k.vCrossfade(c.in[0], c.in[1], c.in[2], c.out[0], c.n); },
         [](M m, C c, unsigned i, int) { return model::crossfade(m, i, c.n, c.in[0][i], c.in[1][i], c.in[2][i]); }),
        op("vMidSide encode", 2, 2, none, false, true, {{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}},
         [](const MRVSIMD& k, C c) { k.vMidSide(c.in[0], c.in[1], c.out[0], c.out[1], c.n, true); },
         [](M, C c, unsigned i, int o) {
             // Inputs 3 and 1 encode to 2 and 1, which the decode row turns back into 3 and 1.
             // Halving comes after the sum or difference, and a kernel that halves the inputs
             // first can differ in overflow or for tiny values.
             return o == 0 ? (c.in[0][i] + c.in[1][i]) * T(0.5) : (c.in[0][i] - c.in[1][i]) * T(0.5); }),
        op("vMidSide decode", 2, 2, none, false, true, {{{0, 0}, {1, 1}}, {{0, 1}, {1, 0}}},
         [](const MRVSIMD& k, C c) { k.vMidSide(c.in[0], c.in[1], c.out[0], c.out[1], c.n, false); },
         [](M, C c, unsigned i, int o) { return o == 0 ? c.in[0][i] + c.in[1][i] : c.in[0][i] - c.in[1][i]; }),
    };
    // clang-format on
}

class ElementwiseSuite : public PerBackend
{
};

// float and double are separate tests, so a fatal mismatch in one type doesn't keep the other from
// running.
TEST_P(ElementwiseSuite, FloatMatchesModelBitForBit)
{
    ArraySuite<float>(*simd, GetParam(), elementwiseOps<float>()).runAll();
}

TEST_P(ElementwiseSuite, DoubleMatchesModelBitForBit)
{
    ArraySuite<double>(*simd, GetParam(), elementwiseOps<double>()).runAll();
}

// The integer operations: wrapping add and multiply, and int times real with
// truncation, under the same guard pages.
TEST_P(ElementwiseSuite, IntegerOperationsMatchModel)
{
    // Chosen to wrap or to lose precision: 65536 * 65536 wraps to 0, INT32_MAX + 3 to -2147483646,
    // and 16777217 is the first positive int that float can't hold. The random pick below uses %
    // 11, so it must change with the number of entries.
    const int specials[] = {0, 1, -1, 7, -7, 65536, INT32_MAX, INT32_MIN, 16777217, 1 << 30, 123456789};
    for (unsigned n : kArraySizes)
        for (Placement where : {Placement::AtPageEnd, Placement::AtPageStart})
            for (int shift : {0, 1, 32}) // 64-byte aligned, one element off, 32 bytes off
            {
                // A shift of 1 means one element, 4 bytes for int and float but 8 for double; 0
                // and 32 are byte counts for all types.
                auto offset = [shift](size_t element) { return shift == 1 ? element : size_t(shift); };
                GuardedArray<int> a(n, where, offset(sizeof(int))), o(n, where, offset(sizeof(int)));
                GuardedArray<float> bf(n, where, offset(sizeof(float)));
                GuardedArray<double> bd(n, where, offset(sizeof(double)));
                // Seeded with n, so all placements, shifts and back-ends see the same data for a
                // given size.
                std::mt19937 rng(n);
                for (unsigned i = 0; i < n; ++i)
                {
                    a.data()[i] = (i % 3 == 0) ? specials[rng() % 11] : int(rng());
                    // The inner cast to int comes before the subtraction, which would otherwise
                    // wrap in unsigned arithmetic. Factors lie within ±15.625 scaled by 2^-4 to
                    // 2^15, so products fall both inside and outside the int range.
                    bf.data()[i] = std::ldexp(float(int(rng() % 2001) - 1000) / 64.0f, int(rng() % 20) - 4);
                    // Index 0 is a NaN, so even a one-element array tests it. The factor 1.1 gives
                    // doubles that use more bits than float has.
                    bd.data()[i] = i % 5 == 0 ? std::nan("") : double(bf.data()[i]) * 1.1;
                }
                for (int s : {3, -1, INT32_MIN, 65536})
                {
                    // The expected value is computed in uint32_t because signed overflow is
                    // undefined in C++, while unsigned arithmetic wraps modulo 2^32.
                    simd->vsAdd(a.data(), s, o.data(), n);
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_EQ(o.data()[i], int(uint32_t(a.data()[i]) + uint32_t(s))) << "vsAdd int, n " << n;
                    simd->vsMul(a.data(), s, o.data(), n);
                    for (unsigned i = 0; i < n; ++i)
                        ASSERT_EQ(o.data()[i], int(uint32_t(a.data()[i]) * uint32_t(s))) << "vsMul int, n " << n;
                }
                // o still holds the last vsMul results, so an element the kernel fails to write
                // shows up unless the old value happens to match.
                simd->vMul(a.data(), bf.data(), o.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(o.data()[i], model::intTimesReal(a.data()[i], bf.data()[i])) << "int x float, n " << n;
                simd->vMul(a.data(), bd.data(), o.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(o.data()[i], model::intTimesReal(a.data()[i], bd.data()[i])) << "int x double, n " << n;
                // In place: the int input is the output.
                std::vector<int> before(a.data(), a.data() + n);
                // Comes last because it overwrites a, the input of all checks above; the expected
                // values therefore come from the copy.
                simd->vsAdd(a.data(), 5, a.data(), n);
                for (unsigned i = 0; i < n; ++i)
                    ASSERT_EQ(a.data()[i], int(uint32_t(before[i]) + 5u));
                // Checked once after all the calls of this round, so a failure gives the size but
                // not the call that wrote outside its array.
                ASSERT_TRUE(a.canariesIntact() && o.canariesIntact()) << "n " << n;
            }
}

// vSwap of an array with itself leaves it unchanged.
TEST_P(ElementwiseSuite, SwapWithItselfKeepsTheArray)
{
    // 37 leaves a remainder for blocks of 2, 4 and 8 doubles, so both whole blocks and leftover
    // elements are swapped.
    GuardedArray<double> a(37, Placement::AtPageEnd, 0);
    for (unsigned i = 0; i < 37; ++i)
        a.data()[i] = i * 1.5;
    // Holds if both values are loaded before either is stored; a swap by XOR would clear the
    // array.
    simd->vSwap(a.data(), a.data(), 37);
    for (unsigned i = 0; i < 37; ++i)
        EXPECT_EQ(a.data()[i], i * 1.5);
}

// TEST_P bodies run only once their suite is instantiated with parameters, so the tests above
// depend on this line.
MRV_INSTANTIATE_PER_BACKEND(ElementwiseSuite);
} // namespace
