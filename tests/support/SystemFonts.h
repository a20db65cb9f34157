#pragma once
// The Debian font files the text tests draw with (packages in scripts/deps.sh),
// by absolute path so a test knows exactly which face it got. A missing file
// fails the test with the package to install; it is never skipped.
// Any test thread.

#include <gtest/gtest.h>

#include "core/SkTypeface.h"

namespace mrvtest
{
struct SystemFont
{
    const char* path;
    const char* package;
};

// 'wght' 100..900 and 'slnt' -10..0; proportional digits with 'tnum', kerning.
inline constexpr SystemFont kInterVariable{"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf",
                                           "fonts-inter-variable"};
// Latin, Arabic and Hebrew.
inline constexpr SystemFont kDejaVuSans{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"};
// Chinese, Japanese and Korean.
inline constexpr SystemFont kDroidSansFallback{"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                                               "fonts-droid-fallback"};

inline sk_sp<SkTypeface> loadSystemFont(const SystemFont& font)
{
    sk_sp<SkTypeface> face = SkTypeface::MakeFromFile(font.path);
    if (!face)
        ADD_FAILURE() << "cannot load " << font.path << " (Debian package " << font.package << ")";
    return face;
}
} // namespace mrvtest
