// The plain loops as true scalar code: no auto-vectorisation, no contraction
// (see CMakeLists.txt).
#define MRVBENCH_LOOPS_NS scalar
#include "HotLoops.inl"
