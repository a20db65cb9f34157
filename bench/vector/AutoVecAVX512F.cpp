// The plain loops auto-vectorised for the AVX512F back-end's instruction sets (see CMakeLists.txt).
#define MRVBENCH_LOOPS_NS avx512f
#include "HotLoops.inl"
