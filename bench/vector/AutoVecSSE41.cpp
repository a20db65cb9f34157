// The plain loops auto-vectorised for the SSE41 back-end's instruction sets (see CMakeLists.txt).
#define MRVBENCH_LOOPS_NS sse41
#include "HotLoops.inl"
