#pragma once
// The product's 24 parameter records, indexed by parameter index.

#include "DspParameterInfo.h"
#include "ParameterSpec.h"

#include <array>

extern const std::array<ParameterSpec, numParameters> parameterTable;

// The record of a parameter index; an index outside 0..23 throws
// std::out_of_range "array::at" (callers holding outside indices check first).
const ParameterSpec& parameterSpec(int index);
const DspParameterInfo& dspParameterInfo(int index);

inline constexpr bool isParameterIndex(int index) { return index >= 0 && index < numParameters; }

// The parameter indices in order of their displayOrder: the editor's control
// order and keyboard focus order.
extern const std::array<int32_t, numParameters> parameterDisplayOrder;
inline constexpr const auto& controlFocusOrder = parameterDisplayOrder;
