// Selections, thresholds, sign split and triangle waves on every back-end this
// processor runs, bit for bit against the scalar model, through the array
// suite (sizes around every block width, alignments, guard pages, specials,
// in-place calls, MXCSR modes).

#include <gtest/gtest.h>

#include "SelectionOps.h"

using namespace mrvtest;
using namespace mrvtest::ops;

namespace
{
class SelectionSuite : public PerBackend
{
};

TEST_P(SelectionSuite, FloatMatchesModelBitForBit)
{
    ArraySuite<float>(*simd, GetParam(), selectionOps<float>()).runAll();
}

TEST_P(SelectionSuite, DoubleMatchesModelBitForBit)
{
    ArraySuite<double>(*simd, GetParam(), selectionOps<double>()).runAll();
}

MRV_INSTANTIATE_PER_BACKEND(SelectionSuite);
} // namespace
