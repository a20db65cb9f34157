#pragma once

// A bit-exact suite for operations whose model works on whole arrays: up to ten
// input arrays and four outputs, arrays of n or 2n values (interleaved complex
// data), outputs that start as a copy of an input (accumulators, in-place
// forms), several sizes around every block width, aligned and misaligned
// arrays between guard pages, random and special values, in-place aliases and
// several MXCSR modes. The model runs on copies, under the same MXCSR.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <vector>

#include "BackendFixtures.h"
#include "GuardedArray.h"
#include "TestData.h"

namespace mrvtest
{
// What a model needs to know of the back-end it checks.
struct ModelMode
{
    bool fused;
    unsigned step; // the operation's W on this back-end: elements below n / W * W are in blocks
};

// The operation's block width W (float / double) per back-end family.
struct Steps
{
    unsigned sseFloat, sseDouble, avxFloat, avxDouble, avx512Float, avx512Double;

    unsigned of(const Backend& b, bool isFloat) const
    {
        if (b.level == 5)
            return isFloat ? sseFloat : sseDouble;
        if (b.level == 9)
            return isFloat ? avx512Float : avx512Double;
        return isFloat ? avxFloat : avxDouble;
    }
};

template <class T>
using In = std::vector<std::vector<T>>;
template <class T>
using Out = std::vector<std::vector<T>>;
using Aliases = std::vector<std::vector<std::pair<int, int>>>;

template <class T>
struct ArrayCall
{
    std::vector<T*> in, out; // the kernel's arrays (an output may be an input)
    std::array<T, 2> s{};
    unsigned n = 0;
};

template <class T>
struct ArrayOp
{
    const char* name;
    unsigned inputs, outputs;
    unsigned inScale, outScale; // values of T per element: 2 for interleaved complex arrays
    // Output k starts as a copy of input presets[k] (-1: a fill value the kernel must overwrite).
    std::array<int, 4> presets;
    Steps steps;
    bool pinnedBits;    // NaN payloads and signs must match too
    bool exactUnderDaz; // the model reproduces it with denormals-are-zero set
    // In-place variants: each lists (output, input) pairs that are one array.
    std::vector<std::vector<std::pair<int, int>>> inPlace;
    std::function<void(const MRVSIMD&, const ArrayCall<T>&)> run;
    // in: the inputs' values; out: the outputs' starting values, to be replaced by the expected ones.
    std::function<void(const ModelMode&, const std::vector<std::vector<T>>& in, std::vector<std::vector<T>>& out,
                       const std::array<T, 2>& s, unsigned n)>
        model;
};

inline const unsigned kArraySizes[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  15,  16,  17,  31,  32,
                                       33, 40, 56, 63, 64, 65, 112, 127, 128, 129, 257, 1000};

struct ArrayLayout
{
    const char* name;
    Placement placement;
    int misaligned; // -1: every array at `offset`; 0: only the first input; 1: only the first output
    size_t offset;  // in elements of T when below 8, else bytes (32)
};

inline const ArrayLayout kArrayLayouts[] = {
    {"aligned", Placement::AtPageEnd, -1, 0},        {"aligned/start", Placement::AtPageStart, -1, 0},
    {"+1 element", Placement::AtPageEnd, -1, 1},     {"+1 element/start", Placement::AtPageStart, -1, 1},
    {"+32 bytes", Placement::AtPageEnd, -1, 32},     {"+32 bytes/start", Placement::AtPageStart, -1, 32},
    {"output +1", Placement::AtPageEnd, 1, 1},       {"first input +1/start", Placement::AtPageStart, 0, 1},
};

struct ArrayCsrMode
{
    const char* name;
    unsigned bits; // OR-ed into the default register
    bool daz;
};

inline const ArrayCsrMode kArrayCsrModes[] = {
    {"round to nearest", 0, false},
    {"DAZ+FTZ", 0x8040, true},
    {"round toward zero", 0x6000, false},
    {"round down", 0x2000, false},
};

template <class T>
class ArraySuite
{
public:
    ArraySuite(const MRVSIMD& k, const Backend& b, std::vector<ArrayOp<T>> ops)
        : mSimd(k), mBackend(b), mOps(std::move(ops))
    {
    }

    void runAll()
    {
        const unsigned saved = _mm_getcsr();
        for (const ArrayCsrMode& csr : kArrayCsrModes)
            for (const ArrayLayout& layout : kArrayLayouts)
            {
                // The other MXCSR modes on two layouts only: they change arithmetic, not addressing.
                if (csr.bits != 0 && layout.placement == Placement::AtPageStart)
                    continue;
                for (unsigned n : kArraySizes)
                {
                    Cache cache; // guarded arrays are costly to map: the operations share them
                    for (size_t op = 0; op < mOps.size(); ++op)
                        runOp(mOps[op], csr, layout, n, cache, uint32_t(op * 7919 + n * 31));
                }
            }
        _mm_setcsr(saved);
    }

private:
    using Arrays = std::vector<GuardedArray<T>*>;
    // By (array index, element count, start offset).
    using Cache = std::map<std::tuple<unsigned, unsigned, size_t>, std::unique_ptr<GuardedArray<T>>>;

    void runOp(const ArrayOp<T>& op, const ArrayCsrMode& csr, const ArrayLayout& layout, unsigned n, Cache& cache,
               uint32_t seed)
    {
        if (csr.daz && !op.exactUnderDaz)
            return;
        Arrays arrays;
        for (unsigned k = 0; k < op.inputs + op.outputs; ++k)
        {
            const bool isOutput = k >= op.inputs;
            size_t off = 0;
            if (layout.misaligned < 0 || (layout.misaligned == 0 && k == 0) ||
                (layout.misaligned == 1 && k == op.inputs))
                off = layout.offset < 8 ? layout.offset * sizeof(T) : layout.offset;
            const unsigned count = n * (isOutput ? op.outScale : op.inScale);
            auto& a = cache[{k, count, off}];
            if (!a)
                a = std::make_unique<GuardedArray<T>>(count, layout.placement, off);
            arrays.push_back(a.get());
        }
        for (DataSet set : {DataSet::Random, DataSet::Specials})
        {
            runCase(op, csr, layout, n, set, {}, arrays, seed + uint32_t(set));
            for (const auto& alias : op.inPlace)
                runCase(op, csr, layout, n, set, alias, arrays, seed + uint32_t(set));
        }
    }

    void runCase(const ArrayOp<T>& op, const ArrayCsrMode& csr, const ArrayLayout& layout, unsigned n, DataSet set,
                 const std::vector<std::pair<int, int>>& alias, Arrays& arrays, uint32_t seed)
    {
        Generator<T> gen(seed);
        std::vector<std::vector<T>> inputs(op.inputs), want(op.outputs);
        for (unsigned k = 0; k < op.inputs; ++k)
        {
            inputs[k].resize(size_t(n) * op.inScale);
            gen.fill(inputs[k].data(), unsigned(inputs[k].size()), set);
        }
        // An output that is an input and also starts as a copy of another input
        // (an accumulator that is a factor) starts with that factor's values.
        for (const auto& [o, k] : alias)
            if (op.presets[size_t(o)] >= 0)
                inputs[size_t(op.presets[size_t(o)])] = inputs[size_t(k)];

        ArrayCall<T> call;
        call.n = n;
        for (unsigned k = 0; k < op.inputs; ++k)
        {
            std::copy(inputs[k].begin(), inputs[k].end(), arrays[k]->data());
            call.in.push_back(arrays[k]->data());
        }
        for (unsigned o = 0; o < op.outputs; ++o)
        {
            T* p = arrays[op.inputs + o]->data();
            const int preset = op.presets[o];
            want[o].assign(size_t(n) * op.outScale, T(-12345));
            if (preset >= 0)
                want[o] = inputs[size_t(preset)];
            std::copy(want[o].begin(), want[o].end(), p);
            call.out.push_back(p);
        }
        for (const auto& [o, k] : alias)
            call.out[size_t(o)] = arrays[size_t(k)]->data();
        call.s = {gen.value(set), gen.value(set)};
        for (auto& a : arrays)
            a->resetCanaries();

        const ModelMode mode{mBackend.fused, op.steps.of(mBackend, std::is_same_v<T, float>)};
        _mm_setcsr(0x1F80 | csr.bits);
        op.run(mSimd, call);
        op.model(mode, inputs, want, call.s, n);
        _mm_setcsr(0x1F80);

        std::ostringstream where;
        where << op.name << (alias.empty() ? "" : " in place") << ", n " << n << ", " << layout.name << ", "
              << (set == DataSet::Random ? "random" : "specials") << ", " << csr.name;
        for (auto& a : arrays)
            if (!a->canariesIntact())
            {
                ADD_FAILURE() << "wrote outside its arrays: " << where.str();
                return;
            }
        for (unsigned o = 0; o < op.outputs; ++o)
            for (size_t i = 0; i < want[o].size(); ++i)
            {
                const T got = call.out[o][i], w = want[o][i];
                if (!sameResult(got, w, op.pinnedBits))
                {
                    ADD_FAILURE() << where.str() << ": output " << o << " value " << i << " is " << got
                                  << ", the model gives " << w << " (scalars " << call.s[0] << ", " << call.s[1]
                                  << ")";
                    return;
                }
            }
    }

    const MRVSIMD& mSimd;
    const Backend& mBackend;
    std::vector<ArrayOp<T>> mOps;
};
} // namespace mrvtest
