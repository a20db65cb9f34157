// The plain loops auto-vectorised for the AVX back-end's instruction sets (see CMakeLists.txt).
#define MRVBENCH_LOOPS_NS avx
#include "HotLoops.inl"
