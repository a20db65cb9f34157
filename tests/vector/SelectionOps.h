#pragma once

// The selection family as rows of the array suite: how to call each operation
// and its scalar model.

#include <tuple>
#include <vector>

#include "ArraySuite.h"
#include "SelectionModel.h"

namespace mrvtest::ops
{
// The result element i of a one-output map from the inputs' elements i.
#define MRV_MAP(expr)                                                                                   \
    [](const ModelMode&, const In<T>& in, Out<T>& out, const std::array<T, 2>& s, unsigned n) {         \
        (void)s;                                                                                        \
        for (unsigned i = 0; i < n; ++i)                                                                \
            out[0][i] = expr;                                                                           \
    }

template <class T>
inline std::vector<ArrayOp<T>> selectionOps()
{
    const Aliases one = {{{0, 0}}}, two = {{{0, 0}}, {{0, 1}}};
    const std::array<int, 4> none = {-1, -1, -1, -1};
    // W per back-end family (float / double): SSE4.1, AVX and AVX2, AVX-512F.
    const Steps narrow = {4, 2, 8, 4, 8, 4}, wide = {16, 8, 32, 16, 32, 16};
    // clang-format off
    return {
        {"vClip", 1, 1, 1, 1, none, wide, true, true, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vClip(c.in[0], c.s[0], c.s[1], c.out[0], c.n); },
         MRV_MAP(model::clip(in[0][i], s[0], s[1]))},
        {"vMax", 2, 1, 1, 1, none, narrow, true, true, two,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vMax(c.in[0], c.in[1], c.out[0], c.n); },
         MRV_MAP(model::max(in[0][i], in[1][i]))},
        {"vMaxMag", 2, 1, 1, 1, none, narrow, true, true, two,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vMaxMag(c.in[0], c.in[1], c.out[0], c.n); },
         MRV_MAP(model::maxMag(in[0][i], in[1][i]))},
        {"vThreshold", 1, 1, 1, 1, none, narrow, true, true, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vThreshold(c.in[0], c.s[0], c.out[0], c.n); },
         MRV_MAP(model::threshold(in[0][i], s[0]))},
        {"vThreshSignedConst", 1, 1, 1, 1, none, wide, true, true, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vThreshSignedConst(c.in[0], c.s[0], c.s[1], c.out[0], c.n); },
         MRV_MAP(model::threshSignedConst(in[0][i], s[0], s[1]))},
        // Any threshold: negative and NaN ones follow the one rule of the model. Under
        // DAZ the maximum returns a denormal operand as zero, which the model's
        // compare-and-select does not (the back-ends are compared with each other there).
        {"vSignedThreshold", 1, 1, 1, 1, none, narrow, true, false, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vSignedThreshold(c.in[0], c.s[0], c.out[0], c.n); },
         MRV_MAP(model::signedThreshold(in[0][i], s[0]))},
        {"vSignedThreshold |t|", 1, 1, 1, 1, none, narrow, true, false, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vSignedThreshold(c.in[0], model::abs(c.s[0]), c.out[0], c.n); },
         MRV_MAP(model::signedThreshold(in[0][i], model::abs(s[0])))},
        {"vSignSplit magnitudes", 1, 2, 1, 1, none, wide, true, true, {{{0, 0}}, {{1, 0}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vSignSplit(c.in[0], c.out[0], c.out[1], c.n, true); },
         [](const ModelMode&, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             for (unsigned i = 0; i < n; ++i)
                 std::tie(out[0][i], out[1][i]) = model::signSplit(in[0][i], true);
         }},
        {"vSignSplit values", 1, 2, 1, 1, none, wide, true, true, {{{0, 0}}, {{1, 0}}},
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vSignSplit(c.in[0], c.out[0], c.out[1], c.n, false); },
         [](const ModelMode&, const In<T>& in, Out<T>& out, const std::array<T, 2>&, unsigned n) {
             for (unsigned i = 0; i < n; ++i)
                 std::tie(out[0][i], out[1][i]) = model::signSplit(in[0][i], false);
         }},
        {"vTri", 1, 1, 1, 1, none, narrow, false, true, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vTri(c.in[0], c.s[0], c.s[1], c.out[0], c.n); },
         MRV_MAP(model::tri(in[0][i], s[0], s[1]))},
        {"vTriNorm", 1, 1, 1, 1, none, narrow, false, true, one,
         [](const MRVSIMD& k, const ArrayCall<T>& c) { k.vTriNorm(c.in[0], c.out[0], c.n); },
         MRV_MAP(model::triNorm(in[0][i]))},
    };
    // clang-format on
}
#undef MRV_MAP
} // namespace mrvtest::ops
