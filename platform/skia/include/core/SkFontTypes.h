// How text bytes are read and how strongly outlines are fitted to pixels.
// Plain values: any thread.
#pragma once

enum class SkTextEncoding {
    kUTF8,     // bytes of UTF-8
    kUTF16,    // native-endian 16-bit units
    kUTF32,    // native-endian code points
    kGlyphID,  // 16-bit glyph ids of the font's typeface
};

// Outlines here are never hinted; the setting is kept so fonts compare and
// copy as callers expect.
enum class SkFontHinting {
    kNone,
    kSlight,
    kNormal,
    kFull,
};
