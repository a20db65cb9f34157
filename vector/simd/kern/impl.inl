// All 145 operations of this back-end: the frame and every family's kernels.
// Included after the back-end's Cfg, inside its private namespace.

#include "frame.inl"
#include "arith.inl"
#include "driver.inl"
#include "elementwise.inl"
#include "reductions.inl"
#include "complex.inl"
#include "selection.inl"
#include "filters.inl"
#include "tables.inl"
#include "sort.inl"

struct Impl : Frame, Elementwise, Reductions, Complex, Selection, Filters, Tables, Sort
{
};
