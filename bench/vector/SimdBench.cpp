// The SIMD suite: every hot vector operation of the DSP chain on every
// back-end this processor runs, against the same operation as a plain scalar
// loop and as that loop auto-vectorised for the back-end's instruction sets.
// Runs under DAZ/FTZ like the audio path.
//
// Names: <operation>/<type>/<implementation>/n:<elements>/offset:<elements>,
// implementation "scalar", "autovec-<back-end>" or "<back-end>"; offset 1
// starts every array one element past the alignment (back-ends only).
// Counters:
//   bytes_per_second  memory traffic the operation implies (B/elem per element)
//   t/elem            seconds per element
//   bound/elem        the roofline's lower bound per element:
//                     max(B/elem / bandwidth, flops / peak), both measured here
//                     (Roofline.h) at the case's working set
//   roof%             bound/elem in percent of t/elem (a rate counter, hence
//                     Google Benchmark's "/s" after it)
// summarise_simd_bench.py turns the JSON output into an operation × back-end table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "VectorBackends.h"
#include "HotLoops.h"
#include "MRVArray.h"
#include "MRVBackend.h"
#include "MRVDazFtzSentry.h"
#include "Roofline.h"

namespace
{
using mrvbench::kAutoVecLoops;
using mrvtest::kBackends;
using mrvbench::Loop;
using mrvbench::LoopSet;
using mrvtest::runsHere;
using mrvbench::Work;

constexpr unsigned kTableSize = 3029; // the air curve's table
constexpr unsigned kPolyOrder = 4;    // the easing ramps' cubic
constexpr unsigned kSections = 4;     // one cut's biquad cascade at order 8
const int64_t kSizes[] = {128, 512, 4096};

template <class T>
struct Operation
{
    const char* name;
    double bytesPerElement; // memory traffic per element
    double flopsPerElement;
    void (*backend)(const MRVSIMD&, const Work<T>&, unsigned n);
    Loop<T> LoopSet<T>::*loop;
};

// Bytes and flops: the roofline model of the hot loops (a complex element
// counts once; vTabi's table stays in L1 and is not counted).
const Operation<float> kFloatOperations[] = {
    {"vAdd", 12, 1, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vAdd(w.a, w.b, w.o, n); }, &LoopSet<float>::vAdd},
    {"vsMul", 8, 1, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vsMul(w.a, w.s, w.o, n); }, &LoopSet<float>::vsMul},
    {"vsAdd", 8, 1, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vsAdd(w.a, w.s, w.o, n); }, &LoopSet<float>::vsAdd},
    {"vMulMulAdd", 20, 3, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vMulMulAdd(w.a, w.b, w.c, w.d, w.o, n); }, &LoopSet<float>::vMulMulAdd},
    {"vsMulsMulAdd", 12, 3, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vsMulsMulAdd(w.a, w.s, w.b, w.t, w.o, n); }, &LoopSet<float>::vsMulsMulAdd},
    {"vCrossfade", 16, 4, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vCrossfade(w.a, w.b, w.c, w.o, n); }, &LoopSet<float>::vCrossfade},
    {"dotProduct", 8, 2, [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.dotProduct(w.a, w.b, w.o, n); }, &LoopSet<float>::dotProduct},
    {"vPoly-K4", 8, 2 * (kPolyOrder - 1), [](const MRVSIMD& k, const Work<float>& w, unsigned n) { k.vPoly(w.o, w.coeffs, w.order, w.o, n); }, &LoopSet<float>::vPoly},
};

const Operation<double> kDoubleOperations[] = {
    {"vAdd", 24, 1, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.vAdd(w.a, w.b, w.o, n); }, &LoopSet<double>::vAdd},
    {"vMul", 24, 1, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.vMul(w.a, w.b, w.o, n); }, &LoopSet<double>::vMul},
    {"vCrossfade", 32, 4, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.vCrossfade(w.a, w.b, w.c, w.o, n); }, &LoopSet<double>::vCrossfade},
    {"vFill", 8, 0, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.vFill(w.o, w.s, n); }, &LoopSet<double>::vFill},
    {"vBiquadProcess-S4", 16, 9 * kSections, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.vBiquadProcess(w.o, n, w.coeffs, w.state, w.order); }, &LoopSet<double>::vBiquadProcess},
    {"vTabi-N3029", 16, 5, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.vTabi(w.a, w.s, w.t, w.table, w.tableSize, w.o, n); }, &LoopSet<double>::vTabi},
    {"zvMul-split-inplace", 48, 6, [](const MRVSIMD& k, const Work<double>& w, unsigned n) {
         MRVSplitComplex<double> z{w.o, w.p};
         const MRVSplitComplex<double> b{const_cast<double*>(w.a), const_cast<double*>(w.b)};
         k.zvMul(&z, &b, n);
     }, &LoopSet<double>::zvMulSplitInPlace},
    {"zvMulAdd", 64, 8, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.zvMulAdd(w.a, w.b, w.c, w.d, w.o, w.p, n); }, &LoopSet<double>::zvMulAdd},
    {"zvMulAdd2", 112, 16, [](const MRVSIMD& k, const Work<double>& w, unsigned n) { k.zvMulAdd2(w.a, w.b, w.c, w.d, w.e, w.f, w.o, w.p, w.q, w.r, n); }, &LoopSet<double>::zvMulAdd2},
};

// The arrays of one case, offset elements past the alignment. The data keeps
// every operation finite when repeated millions of times in place: unit-modulus
// complex factors, crossfade positions and polynomial inputs within [0, 1], a
// stable low-pass cascade, table positions over twice the table's range.
template <class T>
class Arena
{
public:
    Arena(unsigned n, unsigned offset)
        : mTable(kTableSize, T(0)), mSections(6 * kSections, T(0)), mPoly(kPolyOrder, T(0)), mState(2 * kSections, T(0))
    {
        for (unsigned k = 0; k < 10; ++k)
            mArrays.emplace_back(n + offset + 1, T(0));
        for (unsigned i = 0; i < n + offset + 1; ++i)
        {
            mArrays[0][i] = T(std::cos(0.1 * i));
            mArrays[1][i] = T(std::sin(0.1 * i));
            for (unsigned k = 2; k < 10; ++k)
                mArrays[k][i] = T(0.25 + 0.5 * ((i * 37 + k * 11) % 101) / 101.0);
        }
        for (unsigned i = 0; i < kTableSize; ++i)
            mTable[i] = T(3 * std::sin(0.37 * i));
        const T section[6] = {T(0.02), T(0.04), T(0.02), T(1), T(-1.56), T(0.64)};
        for (unsigned k = 0; k < 6 * kSections; ++k)
            mSections[k] = section[k % 6];
        const T smoothstep[kPolyOrder] = {T(-2), T(3), T(0), T(0)}; // keeps [0, 1] in [0, 1]
        for (unsigned k = 0; k < kPolyOrder; ++k)
            mPoly[k] = smoothstep[k];

        const auto at = [&](unsigned k) { return mArrays[k].data() + offset; };
        mWork = {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9),
                 T(0.5), T(0.25), mTable.data(), kTableSize, mSections.data(), kSections, mState.data()};
    }

    // The few operations whose scalars, positions or coefficients differ.
    const Work<T>& work(const std::string& operation)
    {
        if (operation.rfind("vTabi", 0) == 0)
        {
            const unsigned n = mArrays[0].size();
            for (unsigned i = 0; i < n; ++i)
                mArrays[0][i] = T(48000.0 * i / n);
            mWork.s = T(32.0 / 375.0);
            mWork.t = T(0);
        }
        else if (operation.rfind("vPoly", 0) == 0)
        {
            mWork.coeffs = mPoly.data();
            mWork.order = kPolyOrder;
        }
        return mWork;
    }

private:
    std::vector<MRVArray<T>> mArrays;
    MRVArray<T> mTable, mSections, mPoly, mState;
    Work<T> mWork{};
};

template <class T, class Call>
void measure(benchmark::State& state, const Operation<T>& op, Call&& call)
{
    const unsigned n = unsigned(state.range(0));
    Arena<T> arena(n, unsigned(state.range(1)));
    const Work<T>& work = arena.work(op.name);
    vMRV_dazftzSentry denormals;
    for (auto _ : state)
    {
        call(work, n);
        benchmark::ClobberMemory();
    }
    const double workingSet = op.bytesPerElement * n;
    const double boundNs = mrvbench::Roofline::instance().boundNsPerElement(op.bytesPerElement, op.flopsPerElement,
                                                                            size_t(workingSet));
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.SetBytesProcessed(int64_t(state.iterations() * workingSet));
    state.counters["t/elem"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
    state.counters["bound/elem"] = boundNs * 1e-9;
    state.counters["roof%"] = benchmark::Counter(n * boundNs * 1e-7, benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<std::unique_ptr<MRVSIMD>> backends;

template <class T>
void registerOperations(const char* type, const Operation<T>* ops, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const Operation<T>& op = ops[i];
        const std::string prefix = std::string(op.name) + "/" + type + "/";
        const auto loop = [&op](const mrvbench::Loops& loops) {
            const LoopSet<T>& set = [&]() -> const LoopSet<T>& {
                if constexpr (std::is_same_v<T, float>)
                    return loops.f;
                else
                    return loops.d;
            }();
            const Loop<T> run = set.*op.loop;
            return [&op, run](benchmark::State& state) { measure(state, op, run); };
        };
        benchmark::RegisterBenchmark((prefix + "scalar").c_str(), loop(mrvbench::scalar::loops))
            ->ArgsProduct({std::vector<int64_t>(std::begin(kSizes), std::end(kSizes)), {0}})
            ->ArgNames({"n", "offset"});
        for (size_t b = 0; b < std::size(kBackends); ++b)
        {
            if (!runsHere(kBackends[b]))
                continue;
            benchmark::RegisterBenchmark((prefix + "autovec-" + kBackends[b].name).c_str(), loop(*kAutoVecLoops[b]))
                ->ArgsProduct({std::vector<int64_t>(std::begin(kSizes), std::end(kSizes)), {0}})
                ->ArgNames({"n", "offset"});
            const MRVSIMD* simd = backends[b].get();
            benchmark::RegisterBenchmark((prefix + kBackends[b].name).c_str(),
                                         [&op, simd](benchmark::State& state) {
                                             measure(state, op, [&op, simd](const Work<T>& w, unsigned n) {
                                                 op.backend(*simd, w, n);
                                             });
                                         })
                ->ArgsProduct({std::vector<int64_t>(std::begin(kSizes), std::end(kSizes)), {0, 1}})
                ->ArgNames({"n", "offset"});
        }
    }
}

// Cost of one virtual call on a tiny block.
void dispatch(benchmark::State& state)
{
    MRVArray<float> a(16, 0.5f), b(16, 0.25f), o(16, 0.0f);
    for (auto _ : state)
    {
        vMRV_simd->vAdd(a.data(), b.data(), o.data(), unsigned(state.range(0)));
        benchmark::ClobberMemory();
    }
}

// The two ceilings in the output's header.
void describeRoofline()
{
    mrvbench::Roofline& roofline = mrvbench::Roofline::instance();
    const std::string width = std::to_string(roofline.vectorBytes() * 8) + "-bit";
    benchmark::AddCustomContext("roofline peak multiply-add (" + width + ")",
                                std::to_string(roofline.flopsPerNs()) + " GFLOP/s");
    for (const size_t kib : {16, 256, 4096})
        benchmark::AddCustomContext("roofline bandwidth at " + std::to_string(kib) + " KiB (" + width + ")",
                                    std::to_string(roofline.bytesPerNs(kib * 1024)) + " GB/s");
}

int registerAll()
{
    describeRoofline();
    for (const auto& choice : kBackends)
        backends.emplace_back(runsHere(choice) ? GetSIMDFor(choice.level, choice.fma) : nullptr);
    registerOperations("float", kFloatOperations, std::size(kFloatOperations));
    registerOperations("double", kDoubleOperations, std::size(kDoubleOperations));
    benchmark::RegisterBenchmark("dispatch/vAdd", dispatch)->Arg(1)->Arg(4)->Arg(16)->ArgName("n");
    return 0;
}

const int registered = registerAll();
} // namespace
