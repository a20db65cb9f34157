// The back-ends that must agree bit for bit do, without trusting the model:
// every selection and the conversion and addition on all back-ends (also
// under denormals-are-zero, where the model's compare-and-select is not the
// processor's maximum), the products within the unfused and the fused group,
// and the multiply-accumulates among back-ends with the same step and fusion.

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cstring>
#include <memory>
#include <string>

#include "ComplexOps.h"
#include "SelectionOps.h"

using namespace mrvtest;

namespace
{
// Back-ends with equal keys give identical results for the operation.
int identityGroup(const std::string& op, const Backend& b)
{
    const bool sse = b.level == 5, avx512 = b.level == 9;
    if (op.rfind("zvMulAdd(MRVComplex)", 0) == 0) // step 4/2 in SSE4.1, 8/4 in all others
        return sse ? 0 : b.fused ? 2 : 1;
    if (op.rfind("zvMulAdd", 0) == 0) // the separate forms are 512 bits wide in AVX-512F
        return sse ? 0 : avx512 ? 3 : b.fused ? 2 : 1;
    if (op.rfind("zvMul", 0) == 0)
        return b.fused ? 1 : 0;
    return 0;
}

template <class T>
void compareBackends(const std::vector<ArrayOp<T>>& ops)
{
    std::vector<std::pair<const Backend*, std::unique_ptr<MRVSIMD>>> backends;
    for (const Backend& b : kBackends)
        if (runsHere(b))
            backends.emplace_back(&b, GetSIMDFor(b.level, b.fma));
    const unsigned saved = _mm_getcsr();
    for (unsigned csr : {0x1F80u, 0x9FC0u}) // round to nearest; DAZ and FTZ
        for (const ArrayOp<T>& op : ops)
            for (unsigned n : {1u, 7u, 31u, 33u, 64u, 100u, 257u})
                for (DataSet set : {DataSet::Random, DataSet::Specials})
                {
                    Generator<T> gen(n * 7 + unsigned(set));
                    std::vector<std::vector<T>> inputs(op.inputs);
                    for (auto& in : inputs)
                    {
                        in.resize(size_t(n) * op.inScale);
                        gen.fill(in.data(), unsigned(in.size()), set);
                    }
                    const std::array<T, 2> scalars = {gen.value(set), gen.value(set)};
                    std::map<int, std::pair<const char*, std::vector<std::vector<T>>>> firstOfGroup;
                    for (const auto& [backend, simd] : backends)
                    {
                        std::vector<std::vector<T>> in = inputs, out(op.outputs);
                        ArrayCall<T> call;
                        call.n = n;
                        call.s = scalars;
                        for (auto& a : in)
                            call.in.push_back(a.data());
                        for (unsigned o = 0; o < op.outputs; ++o)
                        {
                            const int preset = op.presets[o];
                            out[o] = preset >= 0 ? inputs[size_t(preset)] : std::vector<T>(size_t(n) * op.outScale);
                            call.out.push_back(out[o].data());
                        }
                        _mm_setcsr(csr);
                        op.run(*simd, call);
                        _mm_setcsr(saved);
                        const int group = identityGroup(op.name, *backend);
                        auto [first, inserted] = firstOfGroup.try_emplace(group, backend->name, out);
                        if (inserted)
                            continue;
                        for (unsigned o = 0; o < op.outputs; ++o)
                            for (size_t i = 0; i < out[o].size(); ++i)
                                if (!sameResult(out[o][i], first->second.second[o][i], op.pinnedBits))
                                {
                                    ADD_FAILURE() << op.name << ", n " << n << ", MXCSR " << std::hex << csr
                                                  << std::dec << ": " << backend->name << " gives " << out[o][i]
                                                  << " at output " << o << " value " << i << ", "
                                                  << first->second.first << " " << first->second.second[o][i];
                                    o = op.outputs;
                                    break;
                                }
                    }
                }
    _mm_setcsr(saved);
}

TEST(CrossBackend, FloatGroupsAgreeBitForBit)
{
    compareBackends<float>(ops::selectionOps<float>());
    compareBackends<float>(ops::complexOps<float>());
}

TEST(CrossBackend, DoubleGroupsAgreeBitForBit)
{
    compareBackends<double>(ops::selectionOps<double>());
    compareBackends<double>(ops::complexOps<double>());
}
} // namespace
