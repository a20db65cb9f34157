#pragma once

// The block sizes of the filter and table family on each back-end, as the
// operations define them (not taken from the kernels).

#include "BackendFixtures.h"
#include "FilterModel.h"

namespace mrvtest
{
struct FilterWidths
{
    MRVBackendKind kind;
    model::FilterMode f, d; // float, double
};

//                 fused conv down blockForm table quad
inline const FilterWidths kFilterWidths[] = {
    {MRVBackendKind::SSE41, {false, 4, 4, false, 16, 16}, {false, 2, 2, false, 8, 8}},
    {MRVBackendKind::AVX, {false, 8, 8, true, 32, 32}, {false, 4, 4, true, 16, 16}},
    {MRVBackendKind::AVXFMA, {true, 8, 8, true, 32, 32}, {true, 4, 4, true, 16, 16}},
    {MRVBackendKind::AVX2FMA, {true, 8, 8, true, 32, 32}, {true, 4, 4, true, 16, 16}},
    {MRVBackendKind::AVX512F, {true, 8, 16, true, 32, 32}, {true, 4, 8, true, 32, 16}},
};

template <class T> model::FilterMode filterMode(const Backend& b)
{
    for (const FilterWidths& w : kFilterWidths)
        if (w.kind == b.kind)
            return std::is_same_v<T, float> ? w.f : w.d;
    return {};
}
} // namespace mrvtest
