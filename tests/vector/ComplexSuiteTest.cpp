// The complex family on every back-end this processor runs, bit for bit
// against the scalar model: conversion, addition, the three product layouts
// and the multiply-accumulates with their block and tail groupings, through
// the array suite (sizes around every block width, alignments, guard pages,
// specials, in-place calls, MXCSR modes).

#include <gtest/gtest.h>

#include "ComplexOps.h"

using namespace mrvtest;
using namespace mrvtest::ops;

namespace
{
class ComplexSuite : public PerBackend
{
};

TEST_P(ComplexSuite, FloatMatchesModelBitForBit)
{
    ArraySuite<float>(*simd, GetParam(), complexOps<float>()).runAll();
}

TEST_P(ComplexSuite, DoubleMatchesModelBitForBit)
{
    ArraySuite<double>(*simd, GetParam(), complexOps<double>()).runAll();
}

MRV_INSTANTIATE_PER_BACKEND(ComplexSuite);
} // namespace
