#include "MRVSIMD.h"

// Out of line so that the interface's type information and virtual table are
// emitted once, here, instead of as mergeable copies in every back-end.
MRVSIMD::~MRVSIMD() = default;
