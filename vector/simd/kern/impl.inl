// All 145 operations of this back-end: the frame, the families with vector
// kernels, and the scalar placeholders for the rest. Included after the
// back-end's Cfg, inside its private namespace.

#include "frame.inl"
#include "arith.inl"
#include "driver.inl"
#include "elementwise.inl"
#include "reductions.inl"
#include "filters.inl"
#include "tables.inl"
#include "placeholders.inl"

struct Impl : Frame, Elementwise, Reductions, Filters, Tables, Placeholders
{
};
