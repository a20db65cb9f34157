// Pictures of drawing elements, one per variant and effect, compared with
// goldens in tests/gui_core/goldens/. Tolerance: a channel may differ by 2, and
// at most 0.5 % of the pixels may differ (anti-aliasing and blur rounding of
// the 2D layer), so a wrong colour, a missing effect or a moved shape fails.

#include "GoldenImage.h"
#include "KeDrawingData.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <vector>

using nlohmann::json;

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.005};

// A rounded-corner card 8..56 with a notch: curves, lines and a close.
const char* const card = R"("sk_pts": [[14, 8], [50, 8], [56, 8], [56, 14], [56, 50], [56, 56], [50, 56],
    [14, 56], [8, 56], [8, 50], [8, 14], [8, 8], [14, 8]],
    "sk_verbs": [0, 1, 2, 1, 2, 1, 2, 1, 2, 5], "bounds": [8, 8, 48, 48])";

struct Case
{
    const char* name;
    std::string element;
    const char* variant;
    float opacity;
    float scale;
};

std::string withCard(const std::string& keys)
{
    return "{" + keys + ", " + card + "}";
}

TEST(DrawingGoldens, EachVariantAndEffect)
{
    const std::string variants = R"("default": {"fill": ["f", 4293980400], "stroke": [4282400832, 1]},
                                    "dark": {"fill": ["f", 4280361249], "stroke": [4291611852, 1]})";
    const Case cases[] = {
        {"element-light", withCard(variants), "default", 1, 1},
        {"element-dark", withCard(variants), "dark", 1, 1},
        {"element-light-x2", withCard(variants), "default", 1, 2},
        {"element-gradient", withCard(R"("default": {"fill": ["g", [[4280322265, [0, 8]], [4294927872, [0, 56]]]]}, "blur": [6])"), "default", 1, 1},
        {"element-stroke", withCard(R"("default": {"stroke": [4280322265, 3]})"), "default", 1, 1},
        {"element-dash", withCard(R"("default": {"stroke": [4280322265, 2], "dash": [[6, 3], 2]})"), "default", 1, 1},
        {"element-shake", withCard(R"("default": {"stroke": [4280322265, 1.5], "dash": [[6, 3], 0]}, "shake": [4, 1.5])"), "default", 1, 1},
        {"element-blur", withCard(R"("default": {"fill": ["f", 4280322265]}, "blur": [9])"), "default", 1, 1},
        {"element-shadow", withCard(R"("default": {"fill": ["f", 4294967295], "shadow": [12, 0.6, [0, 0, 64, 40], 4278190080], "stroke": [4282400832, 1]})"), "default", 1, 1},
        {"element-opacity", withCard(R"("default": {"fill": ["f", 4280322265], "stroke": [4278190080, 4]})"), "default", 0.5f, 1},
    };
    const KeDrawingData handle{nullptr};
    for (const Case& c : cases)
    {
        KeDrawingData::Drawing drawing = handle.makeDrawing(json::parse("[" + c.element + "]"), c.variant, {});
        ASSERT_EQ(drawing.elements.size(), 1u) << c.name;
        drawing.opacity = c.opacity;
        const int side = int(64 * c.scale);
        std::vector<uint32_t> pixels(size_t(side * side), 0);
        auto canvas = SkCanvas::MakeRasterDirect(SkImageInfo::Make(side, side, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                                 pixels.data(), size_t(side) * 4);
        ASSERT_TRUE(canvas);
        canvas->scale(c.scale, c.scale);
        drawing.draw(canvas.get());
        EXPECT_EQ(canvas->getSaveCount(), 1) << c.name;
        EXPECT_MATCHES_GOLDEN(c.name, pixels.data(), side, side, size_t(side) * 4, mrvtest::PixelOrder::BGRA, tolerance);
    }
}
} // namespace
