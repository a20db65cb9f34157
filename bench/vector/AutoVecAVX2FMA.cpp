// The plain loops auto-vectorised for the AVX2FMA back-end's instruction sets (see CMakeLists.txt).
#define MRVBENCH_LOOPS_NS avx2fma
#include "HotLoops.inl"
