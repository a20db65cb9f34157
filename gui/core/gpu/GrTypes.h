// Enumerations of the 2D layer's GPU surfaces.
#pragma once

#include <cstdint>

enum class GrMipmapped : bool { kNo = false, kYes = true };

// Which row of a GPU texture holds the top of the picture.
enum GrSurfaceOrigin : int {
    kTopLeft_GrSurfaceOrigin,    // row 0 is the top row (as uploaded pixels)
    kBottomLeft_GrSurfaceOrigin, // row 0 is the bottom row (as OpenGL renders)
};

enum class SkBudgeted : bool { kNo = false, kYes = true };

// resetContext's "every piece of GL state may have changed".
constexpr uint32_t kAll_GrBackendState = 0xffffffff;

using GrGLenum = unsigned int;
using GrGLuint = unsigned int;
