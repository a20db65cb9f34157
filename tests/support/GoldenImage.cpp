/*
 * Turns drawn premultiplied pixels into straight RGBA, stores them as PNG and compares pictures
 * tile by tile. A golden check converts its input with unpremultiply(), then either writes the
 * golden in update mode or reads it back and hands both pictures to compare(), with one tile
 * covering the whole picture. Two pictures held in memory go to the same compare() with the
 * caller's tile size. Both checks decide by the tile with the largest share of differing pixels,
 * and write a difference picture when that share exceeds the tolerance.
 */
#include "GoldenImage.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace mrvtest
{
namespace
{
// Reads the environment on each call, so a test can switch modes while it runs. Just the exact
// value "1" counts; unset, empty or "0" means compare.
bool updatingGoldens()
{
    const char* flag = std::getenv("MRV_UPDATE_GOLDENS");
    return flag != nullptr && std::string(flag) == "1";
}

// Premultiplies one straight value: round(value * alpha / 255).
std::uint8_t premultiply(std::uint8_t value, std::uint8_t alpha)
{
    // Adding 127 before the integer division rounds to nearest: 150 at alpha 100 gives (15000 +
    // 127) / 255 = 59, where plain division would give 58.
    return static_cast<std::uint8_t>((value * alpha + 127) / 255);
}

struct FileCloser
{
    // unique_ptr calls this for a non-null pointer only, so a failed fopen never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What compare() finds: the difference picture shows the expected picture in
// grey and the differing pixels in red, brighter the larger the difference.
struct Comparison
{
    RgbaPicture difference;
    long differing = 0;
    // Largest channel difference found anywhere, including differences within the tolerance.
    int largest = 0;
    // The tile with the largest share of differing pixels: its top-left corner and that share.
    int worstTile[2] = {0, 0};
    double worstTileShare = 0;
};

// Compares premultiplied values of two pictures of one size in square tiles of tileSide pixels.
Comparison compare(const RgbaPicture& expected, const RgbaPicture& actual, Tolerance tolerance, int tileSide)
{
    // Both pictures must have the same size, since expected is indexed with actual's width; the
    // callers check that first.
    const int width = actual.width, height = actual.height;
    Comparison c{{width, height, std::vector<std::uint8_t>(actual.rgba.size())}};
    for (int top = 0; top < height; top += tileSide)
        for (int left = 0; left < width; left += tileSide)
        {
            // Edge tiles are cut to the picture: at width 100 and tileSide 32 the last column runs
            // from 96 to 100.
            const int right = std::min(width, left + tileSide), bottom = std::min(height, top + tileSide);
            long inTile = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                {
                    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
                    const std::uint8_t aA = actual.rgba[i + 3];
                    const std::uint8_t eA = expected.rgba[i + 3];
                    // Alpha counts as a channel of its own. Colours are compared after
                    // premultiplying, so whatever colour sits under zero alpha makes no
                    // difference.
                    int largest = std::abs(aA - eA);
                    for (int k = 0; k < 3; ++k)
                        largest = std::max(largest, std::abs(premultiply(actual.rgba[i + k], aA)
                                                             - premultiply(expected.rgba[i + k], eA)));
                    c.largest = std::max(c.largest, largest);
                    // Green stands in for brightness and is squeezed into 40..125, darker than the
                    // red marks, which start at 128.
                    const auto grey = static_cast<std::uint8_t>(premultiply(expected.rgba[i + 1], eA) / 3 + 40);
                    const bool differs = largest > tolerance.maxChannelDiff;
                    inTile += differs ? 1 : 0;
                    // A difference of 3 gives red 131; from 127 upwards it stays at 255.
                    c.difference.rgba[i] = differs ? static_cast<std::uint8_t>(std::min(255, 128 + largest)) : grey;
                    c.difference.rgba[i + 1] = differs ? 0 : grey;
                    c.difference.rgba[i + 2] = differs ? 0 : grey;
                    c.difference.rgba[i + 3] = 255;
                }
            c.differing += inTile;
            // Divides by the tile's real area, so a cut edge tile is not diluted: 10 pixels of a
            // full 32 by 32 tile give 10 / 1024.
            const double share = static_cast<double>(inTile) / (static_cast<double>(right - left) * (bottom - top));
            // Strictly greater keeps the first of several equal tiles, and leaves the share at 0
            // when nothing differs.
            if (share > c.worstTileShare)
            {
                c.worstTileShare = share;
                c.worstTile[0] = left;
                c.worstTile[1] = top;
            }
        }
    return c;
}
} // namespace

RgbaPicture unpremultiply(const void* pixels, int width, int height, std::size_t rowBytes, PixelOrder order)
{
    RgbaPicture picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Red is byte 2 in BGRA and byte 0 in RGBA, and blue takes the other place; green and alpha
    // sit at 1 and 3 in both orders.
    const int red = order == PixelOrder::BGRA ? 2 : 0;
    const int blue = 2 - red;
    for (int y = 0; y < height; ++y)
    {
        const auto* row = static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t* p = row + x * 4;
            const int a = p[3];
            const int premul[3] = {p[red], p[1], p[blue]};
            std::uint8_t* out = &picture.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Reverses premultiply() with rounding: 50 at alpha 100 gives (12750 + 50) / 100 =
            // 128, which premultiplies back to 50. Zero alpha carries no colour and must not reach
            // the division, so it gives 0. A colour above its alpha is not valid premultiplied
            // input and is capped at 255.
            for (int c = 0; c < 3; ++c)
                out[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (premul[c] * 255 + a / 2) / a));
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return picture;
}

bool writePng(const std::string& path, const RgbaPicture& picture)
{
    std::error_code error;
    // The error is not looked at here: a folder that could not be made shows up as a failed fopen
    // next.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, which then returns nonzero. The null
    // test has to come first, because png_jmpbuf needs a valid png.
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, &picture.rgba[static_cast<std::size_t>(y) * picture.width * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// On false, picture may already hold the file's width and height, so a caller must not use it.
bool readPng(const std::string& path, RgbaPicture& picture)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Whatever the file holds, read it as 8-bit straight RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // The filler is added just to pictures without alpha, making them opaque.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    // Brings info up to date with the conversions requested above; without it the row size checked
    // below would be that of the file.
    png_read_update_info(png, info);
    picture.width = static_cast<int>(png_get_image_width(png, info));
    picture.height = static_cast<int>(png_get_image_height(png, info));
    // The buffer and row pointers below allow four bytes a pixel, so any other row size has to
    // stop here.
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(picture.width) * 4)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    // Each row pointer leads straight into picture.rgba, so the vector must not be resized before
    // the read is done.
    for (int y = 0; y < picture.height; ++y)
        rows[static_cast<std::size_t>(y)] = &picture.rgba[static_cast<std::size_t>(y) * picture.width * 4];
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

::testing::AssertionResult matchesGolden(const std::string& goldenDir, const std::string& outputDir,
                                         const std::string& name, const void* pixels, int width,
                                         int height, std::size_t rowBytes, PixelOrder order,
                                         Tolerance tolerance)
{
    // Checked before any pixel is touched: a width of 4 needs rows of at least 16 bytes.
    if (pixels == nullptr || width <= 0 || height <= 0 || rowBytes < static_cast<std::size_t>(width) * 4)
        return ::testing::AssertionFailure() << name << ": no picture to compare";

    const std::string goldenPath = goldenDir + "/" + name + ".png";
    const RgbaPicture actual = unpremultiply(pixels, width, height, rowBytes, order);
    // Update mode returns before any comparison, so it succeeds whenever the file could be
    // written.
    if (updatingGoldens())
    {
        if (!writePng(goldenPath, actual))
            return ::testing::AssertionFailure() << "could not write " << goldenPath;
        return ::testing::AssertionSuccess() << "golden written";
    }

    RgbaPicture golden;
    const std::string actualPath = outputDir + "/" + name + ".actual.png";
    if (!readPng(goldenPath, golden))
    {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << "no golden " << goldenPath << " (actual picture: " << actualPath
                                             << "; scripts/update-goldens.sh writes goldens)";
    }
    if (golden.width != width || golden.height != height)
    {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << name << ": size " << width << "x" << height << ", golden "
                                             << golden.width << "x" << golden.height;
    }

    // A tile as long as the longer side covers the whole picture, so the worst tile's share is the
    // picture's share: one pixel of 16 by 8 gives 1 / 128.
    const Comparison comparison = compare(golden, actual, tolerance, std::max(width, height));
    if (comparison.worstTileShare <= tolerance.maxShareOfDifferingPixels)
        return ::testing::AssertionSuccess();

    const std::string differencePath = outputDir + "/" + name + ".difference.png";
    writePng(actualPath, actual);
    writePng(differencePath, comparison.difference);
    std::ostringstream message;
    message << name << ": " << comparison.differing << " of " << width * height << " pixels ("
            << comparison.worstTileShare * 100.0 << " %) differ by more than " << tolerance.maxChannelDiff
            << " (largest " << comparison.largest << "); allowed " << tolerance.maxShareOfDifferingPixels * 100.0
            << " %. See " << actualPath << " and " << differencePath;
    return ::testing::AssertionFailure() << message.str();
}

::testing::AssertionResult matchesPicture(const std::string& outputDir, const std::string& name,
                                          const RgbaPicture& expected, const RgbaPicture& actual, Tolerance tolerance,
                                          int tileSide)
{
    // tileSide has to be positive too, because compare() steps its loops by it and would never
    // advance at zero.
    if (expected.width != actual.width || expected.height != actual.height || actual.width <= 0 || actual.height <= 0
        || tileSide <= 0)
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    const Comparison comparison = compare(expected, actual, tolerance, tileSide);
    if (comparison.worstTileShare <= tolerance.maxShareOfDifferingPixels)
        return ::testing::AssertionSuccess();

    // The name goes into the file names unchanged, so two checks sharing a name and folder
    // overwrite each other's pictures.
    const std::string path = outputDir + "/" + name;
    writePng(path + ".expected.png", expected);
    writePng(path + ".actual.png", actual);
    writePng(path + ".difference.png", comparison.difference);
    std::ostringstream message;
    message << name << ": in the tile of " << tileSide << " pixels at " << comparison.worstTile[0] << ", "
            << comparison.worstTile[1] << ", " << comparison.worstTileShare * 100.0
            << " % of the pixels differ by more than " << tolerance.maxChannelDiff << "; allowed "
            << tolerance.maxShareOfDifferingPixels * 100.0 << " % (" << comparison.differing
            << " pixels differ in all, largest " << comparison.largest << "). See " << path
            << ".{expected,actual,difference}.png";
    return ::testing::AssertionFailure() << message.str();
}
} // namespace mrvtest
