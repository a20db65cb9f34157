// The plain loops auto-vectorised for the AVXFMA back-end's instruction sets (see CMakeLists.txt).
#define MRVBENCH_LOOPS_NS avxfma
#include "HotLoops.inl"
