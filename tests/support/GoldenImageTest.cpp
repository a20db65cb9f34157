// The golden-image check itself: what it stores must give back exactly what was
// drawn, and it must see a difference beyond its tolerance.
#include "GoldenImage.h"

#include <filesystem>
#include <string>

namespace
{
// Gives each test an empty folder named after it, so files from an earlier run cannot satisfy an
// exists() check. Call it inside a running test, as current_test_info() is null elsewhere.
std::string scratchDir()
{
    const auto dir = std::filesystem::temp_directory_path() /
                     ("mrv-golden-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Turns update mode on for the enclosing block: matchesGolden() writes inside it and compares
// after it. The variable is left unset afterwards.
struct ScopedUpdate
{
    ScopedUpdate() { setenv("MRV_UPDATE_GOLDENS", "1", 1); }
    ~ScopedUpdate() { unsetenv("MRV_UPDATE_GOLDENS"); }
};
} // namespace

TEST(GoldenImage, EveryPremultipliedPixelSurvivesTheStraightAlphaFile)
{
    // All 256 alphas × all colour values that are valid for them, BGRA in memory.
    std::vector<std::uint8_t> pixels;
    // Ends at 1 + 2 + ... + 256 = 32896, the width of a picture one row high.
    int count = 0;
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c <= a; ++c, ++count)
        {
            const auto v = static_cast<std::uint8_t>(c);
            // Blue and red hold c and green holds a - c, so none exceeds alpha: alpha 200 with c =
            // 50 gives the bytes 50, 150, 50, 200.
            pixels.insert(pixels.end(), {v, static_cast<std::uint8_t>(a - c), v, static_cast<std::uint8_t>(a)});
        }
    const std::string dir = scratchDir();
    {
        ScopedUpdate update;
        ASSERT_TRUE(mrvtest::matchesGolden(dir, dir, "all", pixels.data(), count, 1, pixels.size(),
                                           mrvtest::PixelOrder::BGRA, {}));
    }
    // The empty tolerance allows no difference in any channel, so one value that came back changed
    // would fail this.
    EXPECT_TRUE(mrvtest::matchesGolden(dir, dir, "all", pixels.data(), count, 1, pixels.size(),
                                       mrvtest::PixelOrder::BGRA, {}));
}

TEST(GoldenImage, SeesDifferencesBeyondItsToleranceAndWritesThem)
{
    std::vector<std::uint8_t> pixels(16 * 8 * 4, 0xff);
    const std::string dir = scratchDir();
    {
        ScopedUpdate update;
        ASSERT_TRUE(mrvtest::matchesGolden(dir, dir, "white", pixels.data(), 16, 8, 16 * 4,
                                           mrvtest::PixelOrder::RGBA, {}));
    }
    pixels[0] = 0xfc; // one channel of one pixel (1/128 of the pixels) off by 3
    // A difference of 3 is not more than the 3 allowed, so the pixel does not count as differing.
    EXPECT_TRUE(mrvtest::matchesGolden(dir, dir, "white", pixels.data(), 16, 8, 16 * 4, mrvtest::PixelOrder::RGBA,
                                       {3, 0.0}));
    // Now the pixel counts, but its share equals the allowed 1 / 128, and an equal share still
    // passes.
    EXPECT_TRUE(mrvtest::matchesGolden(dir, dir, "white", pixels.data(), 16, 8, 16 * 4, mrvtest::PixelOrder::RGBA,
                                       {2, 1.0 / 128}));
    // The same pixel with no share allowed fails, which is what writes the two pictures looked for
    // below.
    EXPECT_FALSE(mrvtest::matchesGolden(dir, dir, "white", pixels.data(), 16, 8, 16 * 4, mrvtest::PixelOrder::RGBA,
                                        {2, 0.0}));
    EXPECT_TRUE(std::filesystem::exists(dir + "/white.actual.png"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/white.difference.png"));
}

TEST(GoldenImage, RefusesWhatItCannotCompare)
{
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    const std::string dir = scratchDir();
    EXPECT_FALSE(mrvtest::matchesGolden(dir, dir, "missing", pixels.data(), 4, 4, 16, mrvtest::PixelOrder::BGRA, {}));
    EXPECT_FALSE(mrvtest::matchesGolden(dir, dir, "null", nullptr, 4, 4, 16, mrvtest::PixelOrder::BGRA, {}));
    // Four pixels need 16 bytes a row, so 15 is refused before anything is read.
    EXPECT_FALSE(mrvtest::matchesGolden(dir, dir, "short", pixels.data(), 4, 4, 15, mrvtest::PixelOrder::BGRA, {}));
    {
        ScopedUpdate update;
        ASSERT_TRUE(mrvtest::matchesGolden(dir, dir, "size", pixels.data(), 4, 4, 16, mrvtest::PixelOrder::BGRA, {}));
    }
    // Half the height of the golden just stored: the size check fails before pixels are compared.
    EXPECT_FALSE(mrvtest::matchesGolden(dir, dir, "size", pixels.data(), 4, 2, 16, mrvtest::PixelOrder::BGRA, {}));
}

// Two pictures made by a test: ten pixels off in one corner are 0.06 % of the
// whole but 1 % of the 32-pixel tile holding them, and the tile decides.
TEST(GoldenImage, ComparesTwoPicturesTileByTile)
{
    const mrvtest::RgbaPicture expected{128, 128, std::vector<std::uint8_t>(128 * 128 * 4, 0xff)};
    mrvtest::RgbaPicture actual = expected;
    // Red drops from 255 to 128 in ten pixels, a difference of 127, all inside the 32-pixel tile
    // whose corner is at 96, 96.
    for (int x = 100; x < 110; ++x)
        actual.rgba[(size_t(120) * 128 + size_t(x)) * 4] = 0x80;
    const std::string dir = scratchDir();
    // A share of 0.003 allows 49 of the 16384 pixels in the whole picture, but only 3 of the 1024
    // in a tile.
    const mrvtest::Tolerance tolerance{16, 0.003};
    EXPECT_TRUE(mrvtest::matchesPicture(dir, "whole", expected, actual, tolerance, 128));
    EXPECT_FALSE(mrvtest::matchesPicture(dir, "tiles", expected, actual, tolerance, 32));
    // 0x7f is 127, exactly the difference made above, so no pixel counts and even a share of 0
    // passes.
    EXPECT_TRUE(mrvtest::matchesPicture(dir, "tiles-within", expected, actual, {0x7f, 0.0}, 32));
    for (const char* written : {"tiles.expected.png", "tiles.actual.png", "tiles.difference.png"})
        EXPECT_TRUE(std::filesystem::exists(dir + "/" + written)) << written;
    const mrvtest::RgbaPicture narrower{127, 128, std::vector<std::uint8_t>(127 * 128 * 4, 0xff)};
    EXPECT_FALSE(mrvtest::matchesPicture(dir, "size", expected, narrower, tolerance, 32));
}
