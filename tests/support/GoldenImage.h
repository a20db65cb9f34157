#pragma once
// Golden-image checks for the 2D layer and the editor's painters: compares
// premultiplied 8-bit pixels with a small PNG kept beside the tests, within a
// tolerance the test states; and two pictures a test made with each other,
// tile by tile. Any test thread; nothing is shared between calls.
//
// Goldens are stored as straight-alpha RGBA PNGs so that a person can look at
// them; the check converts them back to premultiplied values, which is exact for
// every premultiplied pixel, so the tolerance applies to what was drawn.
// On a mismatch the actual picture and a difference picture are written to
// MRV_GOLDEN_OUTPUT_DIR (in the build tree) for a person to look at. Goldens are
// (re)written only when MRV_UPDATE_GOLDENS=1 (scripts/update-goldens.sh), never
// by CI; a missing golden is a failure.
//
// A test target opts in with mrv_use_golden_images(target GOLDEN_DIR) in CMake,
// which defines MRV_GOLDEN_DIR and MRV_GOLDEN_OUTPUT_DIR and links this library.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mrvtest
{
enum class PixelOrder
{
    BGRA, // bytes B, G, R, A in memory (Cairo ARGB32 and JUCE images on little-endian)
    RGBA  // bytes R, G, B, A in memory
};

struct Tolerance
{
    int maxChannelDiff = 0;              // a pixel differs when any channel differs by more
    double maxShareOfDifferingPixels = 0; // share of differing pixels allowed, 0..1
};

// A picture in straight-alpha RGBA, rows packed.
struct RgbaPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Straight RGBA from premultiplied pixels; rowBytes may exceed width * 4.
RgbaPicture unpremultiply(const void* pixels, int width, int height, std::size_t rowBytes, PixelOrder order);
bool writePng(const std::string& path, const RgbaPicture& picture);
bool readPng(const std::string& path, RgbaPicture& picture);

// The comparison behind expectMatchesGolden, with the folders given.
::testing::AssertionResult matchesGolden(const std::string& goldenDir, const std::string& outputDir,
                                         const std::string& name, const void* pixels, int width,
                                         int height, std::size_t rowBytes, PixelOrder order,
                                         Tolerance tolerance);

// Two pictures of one size, compared in square tiles of tileSide pixels (the
// last column and row of tiles may be narrower): each tile must be within the
// tolerance on its own, so a small element that differs is not lost in a
// large picture. On a mismatch <name>.expected.png, .actual.png and
// .difference.png are written to outputDir.
::testing::AssertionResult matchesPicture(const std::string& outputDir, const std::string& name,
                                          const RgbaPicture& expected, const RgbaPicture& actual, Tolerance tolerance,
                                          int tileSide);

#if defined(MRV_GOLDEN_DIR) && defined(MRV_GOLDEN_OUTPUT_DIR)
// Compares with <golden dir>/<name>.png.
inline ::testing::AssertionResult matchesGolden(const std::string& name, const void* pixels, int width,
                                                int height, std::size_t rowBytes, PixelOrder order,
                                                Tolerance tolerance)
{
    return matchesGolden(MRV_GOLDEN_DIR, MRV_GOLDEN_OUTPUT_DIR, name, pixels, width, height, rowBytes,
                         order, tolerance);
}

// Compares two pictures, writing a mismatch beside the golden failures.
inline ::testing::AssertionResult matchesPicture(const std::string& name, const RgbaPicture& expected,
                                                 const RgbaPicture& actual, Tolerance tolerance, int tileSide)
{
    return matchesPicture(MRV_GOLDEN_OUTPUT_DIR, name, expected, actual, tolerance, tileSide);
}
#endif
} // namespace mrvtest

// EXPECT_TRUE(mrvtest::matchesGolden(...)) reads the same; this names the intent.
#define EXPECT_MATCHES_GOLDEN(...) EXPECT_TRUE(::mrvtest::matchesGolden(__VA_ARGS__))
