/*
 * Builds the table of operations that ArraySuite runs, pairing a call into MRVSIMD with a scalar
 * model that works out the expected outputs from separate copies of the same inputs. Both sides of
 * a row must number the arrays alike, since the suite hands them over by position only. Presets
 * give accumulators their starting values, and alias lists lay outputs over inputs. The row's
 * Steps reach the model as ModelMode::step, which the multiply-accumulates use to tell block
 * elements from tail elements.
 */
#pragma once

// The complex family as rows of the array suite: how to call each operation
// and its scalar model (block and tail groupings at the back-end's step).

#include <tuple>
#include <vector>

#include "ArraySuite.h"
#include "ComplexModel.h"

namespace mrvtest::ops
{
// The cast relies on MRVComplex<T> being a real and an imaginary T with no padding, so n complex
// elements cover 2n values of T. The const overload keeps inputs read-only.
template <class T> inline const MRVComplex<T>* interleaved(const T* p) { return reinterpret_cast<const MRVComplex<T>*>(p); }
template <class T> inline MRVComplex<T>* interleaved(T* p) { return reinterpret_cast<MRVComplex<T>*>(p); }

// The second member can stay 0 because the complex models read only the fused flag; their callers
// choose between block and tail from m.step.
template <class T> inline model::Mode modeOf(const ModelMode& m) { return {m.fused, 0}; }

// z += a b on split arrays, each value with the block or the tail grouping by its position.
template <class T>
inline void accumulateSplit(const ModelMode& m, const T* ar, const T* ai, const T* br, const T* bi, T* zr, T* zi, unsigned n)
{
    // The integer division comes first: n = 17 with step 8 gives 16, so only index 16 is tail.
    // When n is below the step the result is 0 and the whole array is tail.
    const unsigned blocks = n / m.step * m.step;
    for (unsigned i = 0; i < n; ++i)
    {
        // The grouping changes rounded results. In float, with ar bi = -2^24, ai br = 2^24 and zi
        // = 1, the block form first rounds 2^24 + 1 to 2^24 and ends at 0, while the tail cancels
        // the products first and ends at 1.
        const auto f = i < blocks ? model::accumulateSplitBlock<T> : model::accumulateTail<T>;
        // The old zr and zi are passed by value and the pair is complete before tie assigns it, so
        // the update in place never mixes old and new parts.
        std::tie(zr[i], zi[i]) = f(modeOf<T>(m), ar[i], ai[i], br[i], bi[i], zr[i], zi[i]);
    }
}

template <class T>
inline std::vector<ArrayOp<T>> complexOps()
{
    const std::array<int, 4> none = {-1, -1, -1, -1};
    // W per back-end family (float / double): SSE4.1, AVX and AVX2, AVX-512F. Only
    // the multiply-accumulates depend on it; the other rows list it for the record.
    const Steps plain = {1, 1, 1, 1, 1, 1};
    // Steps count elements, not values of T. wideStep equals the lanes of one vector on each
    // family; interleavedStep stays at 8 and 4 on AVX-512F.
    const Steps interleavedStep = {4, 2, 8, 4, 8, 4}, wideStep = {4, 2, 8, 4, 16, 8};
    // Here double has the same step as float, so on SSE4.1 a block of 4 doubles spans two vectors.
    const Steps separateStep = {4, 4, 8, 8, 16, 16};
    // Pairs in one inner list apply together: the real and imaginary outputs both replace a
    // (inputs 0 and 1), or in the second variant both replace b (inputs 2 and 3).
    const Aliases splitOutIsA = {{{0, 0}, {1, 1}}}, splitOutIsAorB = {{{0, 0}, {1, 1}}, {{0, 2}, {1, 3}}};
    // clang-format off
    return {
        {"vComplexToReal", 1, 2, 2, 1, none, plain, true, true, {{{0, 0}}, {{1, 0}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vComplexToReal(c.in[0], c.out[0], c.out[1], c.n); },
         [](const ModelMode&, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             // An input of 5 6 7 8 with n = 2 gives 5 7 and 6 8. The in-place variants put either
             // output at the start of the input array; the model has its own copies and is not
             // affected.
             for (unsigned i = 0; i < n; ++i)
             {
                 out[0][i] = in[0][2 * i];
                 out[1][i] = in[0][2 * i + 1];
             }
         }},
        {"vComplexToReal(MRVComplex)", 1, 2, 2, 1, none, plain, true, true, {{{0, 0}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vComplexToReal(interleaved(c.in[0]), c.out[0], c.out[1], c.n); },
         [](const ModelMode&, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             for (unsigned i = 0; i < n; ++i)
             {
                 out[0][i] = in[0][2 * i];
                 out[1][i] = in[0][2 * i + 1];
             }
         }},
        {"zvAdd", 4, 2, 1, 1, none, wideStep, false, true, splitOutIsAorB,
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             k.zvAdd(c.in[0], c.in[1], c.in[2], c.in[3], c.out[0], c.out[1], c.n); },
         [](const ModelMode&, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             for (unsigned i = 0; i < n; ++i)
             {
                 // One addition per part has a single rounding, so neither fusing nor the step can
                 // change the result.
                 out[0][i] = in[0][i] + in[2][i];
                 out[1][i] = in[1][i] + in[3][i];
             }
         }},
        {"zvMul(MRVComplex)", 2, 1, 2, 2, none, interleavedStep, false, true, {{{0, 0}}, {{0, 1}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             k.zvMul(interleaved(c.in[0]), interleaved(c.in[1]), interleaved(c.out[0]), c.n); },
         [](const ModelMode& m, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             for (unsigned i = 0; i < n; ++i)
                 std::tie(out[0][2 * i], out[0][2 * i + 1]) = model::product(modeOf<T>(m),
                     in[0][2 * i], in[0][2 * i + 1], in[1][2 * i], in[1][2 * i + 1]);
         }},
        {"zvMul(split, split, split)", 4, 2, 1, 1, none, interleavedStep, false, true, splitOutIsAorB,
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             // The structs only borrow the suite's arrays for the call: inputs 0 and 1 are the
             // parts of a, 2 and 3 those of b.
             const MRVSplitComplex<T> a{const_cast<T*>(c.in[0]), const_cast<T*>(c.in[1])};
             const MRVSplitComplex<T> b{const_cast<T*>(c.in[2]), const_cast<T*>(c.in[3])};
             const MRVSplitComplex<T> z{c.out[0], c.out[1]};
             k.zvMul(&a, &b, &z, c.n); },
         [](const ModelMode& m, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             for (unsigned i = 0; i < n; ++i)
                 std::tie(out[0][i], out[1][i]) = model::product(modeOf<T>(m), in[0][i], in[1][i], in[2][i], in[3][i]);
         }},
        // a (inputs 0, 1) is multiplied in place: the outputs start as a and are the kernel's a.
        {"zvMul(split io, split)", 4, 2, 1, 1, {0, 1, -1, -1}, wideStep, false, true, {},
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             MRVSplitComplex<T> a{c.out[0], c.out[1]};
             const MRVSplitComplex<T> b{const_cast<T*>(c.in[2]), const_cast<T*>(c.in[3])};
             k.zvMul(&a, &b, c.n); },
         [](const ModelMode& m, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             // a is read from the inputs, which hold the same values as the preset outputs, so
             // overwriting an output cannot disturb a later product.
             for (unsigned i = 0; i < n; ++i)
                 std::tie(out[0][i], out[1][i]) = model::product(modeOf<T>(m), in[0][i], in[1][i], in[2][i], in[3][i]);
         }},
        // The accumulator starts as input 2.
        {"zvMulAdd(MRVComplex)", 3, 1, 2, 2, {2, -1, -1, -1}, interleavedStep, false, true, {{{0, 0}}, {{0, 1}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             // Input 2 is not passed to the kernel; it arrives as the starting contents of output
             // 0. In the in-place variants the suite first makes it equal to the aliased factor,
             // so kernel and model start from the same values.
             k.zvMulAdd(interleaved(c.in[0]), interleaved(c.in[1]), interleaved(c.out[0]), c.n); },
         [](const ModelMode& m, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             // Counted in complex elements: n = 5 with step 4 puts elements 0 to 3 (values 0 to 7)
             // in blocks and element 4 (values 8 and 9) in the tail.
             const unsigned blocks = n / m.step * m.step;
             for (unsigned i = 0; i < n; ++i)
             {
                 // Interleaved blocks finish the product before adding z, unlike split blocks, so
                 // this row cannot use accumulateSplit.
                 const auto f = i < blocks ? model::accumulateRounded<T> : model::accumulateTail<T>;
                 T& zr = out[0][2 * i];
                 T& zi = out[0][2 * i + 1];
                 std::tie(zr, zi) = f(modeOf<T>(m), in[0][2 * i], in[0][2 * i + 1], in[1][2 * i], in[1][2 * i + 1], zr, zi);
             }
         }},
        {"zvMulAdd(split)", 6, 2, 1, 1, {4, 5, -1, -1}, separateStep, false, true, splitOutIsAorB,
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             k.zvMulAdd(c.in[0], c.in[1], c.in[2], c.in[3], c.out[0], c.out[1], c.n); },
         [](const ModelMode& m, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             // The outputs already hold inputs 4 and 5 through the presets, so the model
             // accumulates straight into them.
             accumulateSplit(m, in[0].data(), in[1].data(), in[2].data(), in[3].data(), out[0].data(), out[1].data(), n);
         }},
        {"zvMulAdd2", 10, 4, 1, 1, {6, 7, 8, 9}, wideStep, false, true,
         {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) {
             k.zvMulAdd2(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5], c.out[0], c.out[1], c.out[2], c.out[3], c.n); },
         [](const ModelMode& m, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             // Both sums share the factor in inputs 4 and 5 and are otherwise independent, so two
             // separate passes model the one kernel call. The alias lists overlay only the first
             // factors, never the shared one.
             accumulateSplit(m, in[0].data(), in[1].data(), in[4].data(), in[5].data(), out[0].data(), out[1].data(), n);
             accumulateSplit(m, in[2].data(), in[3].data(), in[4].data(), in[5].data(), out[2].data(), out[3].data(), n);
         }},
    };
    // clang-format on
}
} // namespace mrvtest::ops
