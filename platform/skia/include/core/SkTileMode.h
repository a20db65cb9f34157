// What a shader shows outside its defined area. Plain values: any thread.
#pragma once

enum class SkTileMode {
    kClamp,   // the edge colour continues
    kRepeat,  // the pattern repeats
    kMirror,  // the pattern repeats, every other copy mirrored
    kDecal,   // transparent outside
};
