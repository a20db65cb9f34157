/*
 * Feeds short JSON element lists to makeDrawing and checks the Drawing that comes back: colours,
 * effects, paths, bounds and the number of elements kept. Most tests go through make, which parses
 * the text and builds with the shared handle. The tests for malformed input call the handle
 * directly and also draw the result onto a Raster, where one changed pixel is a failure. Input
 * faults therefore show up in two ways, as fields of the parsed elements and as paint that should
 * not be there.
 */
#include "KeDrawingData.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using nlohmann::json;

namespace
{
// Constructed from a null pointer because the tests pass their JSON to makeDrawing with each call.
// It is const, so no test can change it for the next.
const KeDrawingData handle{nullptr};

// An empty hidden set means that no parameter counts as hidden. json::parse throws on bad syntax,
// so a typing error in an entry ends the test with an exception instead of passing for an empty
// drawing.
KeDrawingData::Drawing make(const char* entry, const char* variant = "default", const std::set<int>& hidden = {})
{
    return handle.makeDrawing(json::parse(entry), variant, hidden);
}

// A small raster canvas; the pixels start as an opaque grey so that any drawing shows.
struct Raster
{
    static constexpr int size = 24;
    // Declared before canvas because members are initialised in order and the canvas is built on
    // this buffer. The canvas writes straight into the memory without owning it, so the vector
    // must not be resized while the canvas is in use.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size * size, 0xFF808080u);
    std::unique_ptr<SkCanvas> canvas = SkCanvas::MakeRasterDirect(
        SkImageInfo::Make(size, size, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), size * 4);

    bool untouched() const
    {
        // The comparison is exact, so even a faint anti-aliased edge counts as drawing. Paint of
        // this same opaque grey would go unnoticed, which is why test elements need another
        // colour.
        for (uint32_t p : pixels)
            if (p != 0xFF808080u)
                return false;
        return true;
    }
};

// A square that covers the raster, to which each case adds its fault.
const char* const square = R"("sk_pts": [[2, 2], [22, 2], [22, 22], [2, 22]], "sk_verbs": [0, 1, 1, 1, 5])";

TEST(DrawingElements, VariantsPickTheirFillAndFallBackToDefault)
{
    // Colours are decimal ARGB values: 4294440951 is 0xFFF7F7F7 and 4279900698 is 0xFF1A1A1A. The
    // second element has no "dark" entry, so asking for dark must give its default fill.
    const char* entry = R"([{"default": {"fill": ["f", 4294440951]}, "dark": {"fill": ["f", 4279900698]}},
                            {"default": {"fill": ["f", 4294440951]}}])";
    const KeDrawingData::Drawing light = make(entry, "default");
    const KeDrawingData::Drawing dark = make(entry, "dark");
    ASSERT_EQ(light.elements.size(), 2u);
    ASSERT_EQ(dark.elements.size(), 2u);
    EXPECT_EQ(light.elements[0].fillColour, 0xFFF7F7F7u);
    EXPECT_EQ(dark.elements[0].fillColour, 0xFF1A1A1Au);
    EXPECT_EQ(light.elements[1].fillColour, 0xFFF7F7F7u);
    EXPECT_EQ(dark.elements[1].fillColour, 0xFFF7F7F7u);
    EXPECT_EQ(light.opacity, 1.0f);
}

TEST(DrawingElements, ShadowColourRadiusAndClip)
{
    // A shadow lists radius, opacity, clip rectangle and colour. The opacity is limited to 0..1
    // and replaces the colour's own alpha: 1.7 turns 16711680 (0x00FF0000) into 0xFFFF0000, and -1
    // turns opaque white into 0x00FFFFFF.
    const KeDrawingData::Drawing d = make(R"([
        {"default": {"fill": ["f", 4294967295], "shadow": [4, 0.3, [552.0, 0.0, 170.0, 382.0], 4278190080]}},
        {"default": {"shadow": [1.5, 1.7, [0.9, -0.9, 10.5, 10], 16711680]}},
        {"default": {"shadow": [2, -1, [0, 0, 1, 1], 4294967295]}}])");
    ASSERT_EQ(d.elements.size(), 3u);
    const KeDrawingData::Element& first = d.elements[0];
    ASSERT_TRUE(first.shadow.has_value());
    EXPECT_EQ(first.shadow->colour, 0x4C000000u); // 76.5 rounds to even
    EXPECT_EQ(first.shadow->radius, 4);
    EXPECT_EQ(first.shadowClip, juce::Rectangle<int>(552, 0, 170, 382));
    EXPECT_EQ(first.fillColour, 0u); // a shadow element never has a solid fill
    // Fractions are cut towards zero, so a radius of 1.5 becomes 1 and the clip [0.9, -0.9, 10.5,
    // 10] becomes (0, 0, 10, 10). Rounding down would have given -1 for y.
    EXPECT_EQ(d.elements[1].shadow->radius, 1);
    EXPECT_EQ(d.elements[1].shadow->colour, 0xFFFF0000u);
    EXPECT_EQ(d.elements[1].shadowClip, juce::Rectangle<int>(0, 0, 10, 10));
    EXPECT_EQ(d.elements[2].shadow->colour, 0x00FFFFFFu);
}

TEST(DrawingElements, EffectsAndTheirInvalidParameters)
{
    // A flat horizontal line has a height of 0, so any height after an effect proves that points
    // were moved sideways.
    const std::string line = R"("sk_pts": [[0, 0], [100, 0]], "sk_verbs": [0, 1])";
    const KeDrawingData::Drawing d = make(("[" + std::string(R"({"blur": [6], )") + line + "},"
                                           + R"({"default": {"dash": [[4, 2], 0]}, "shake": [5, 2], )" + line + "},"
                                           + R"({"default": {"dash": [[4, 2], 1]}, )" + line + "},"
                                           + R"({"default": {"dash": [[4, 2, 1], 0]}, "blur": [0], "shake": [0, 2], )"
                                           + line + "}]")
                                              .c_str());
    ASSERT_EQ(d.elements.size(), 4u);
    ASSERT_TRUE(d.elements[0].maskFilter);
    // A blur of 6 becomes a sigma of 2, a third of the given value.
    EXPECT_FLOAT_EQ(d.elements[0].maskFilter->sigma(), 2.0f);

    // Shake replaces the dash: the effect moves points off the line instead of cutting it.
    SkPath shaken, dashed;
    ASSERT_TRUE(d.elements[1].pathEffect);
    ASSERT_TRUE(d.elements[1].pathEffect->filterPath(&shaken, d.elements[1].path, 1));
    ASSERT_TRUE(d.elements[2].pathEffect);
    ASSERT_TRUE(d.elements[2].pathEffect->filterPath(&dashed, d.elements[2].path, 1));
    // Element 1 asks for both dash and shake. A dash alone would leave the height at 0, as it does
    // for element 2.
    EXPECT_GT(shaken.getBounds().height(), 0.0f);
    EXPECT_EQ(dashed.getBounds().height(), 0.0f);
    // Dashes of 4 with gaps of 2 repeat every 6 units, about 17 times over 100 units. With a move
    // and a line for each that is some 34 verbs, against 2 for the uncut line.
    EXPECT_GT(dashed.countVerbs(), 10);

    // An odd dash count, a zero blur and a zero segment length give no effect.
    EXPECT_FALSE(d.elements[3].pathEffect);
    EXPECT_FALSE(d.elements[3].maskFilter);
}

TEST(DrawingElements, GradientFillHasAShaderAndNoSolidColour)
{
    // Each stop pairs a colour with a point, here blue at (0, 0) and red at (0, 10). The solid
    // colour stays 0 when a shader supplies the fill.
    const KeDrawingData::Drawing d = make(
        R"([{"default": {"fill": ["g", [[4278190335, [0, 0]], [4294901760, [0, 10]]]]}, "blur": [3]}])");
    ASSERT_EQ(d.elements.size(), 1u);
    EXPECT_TRUE(d.elements[0].fillShader);
    EXPECT_EQ(d.elements[0].fillColour, 0u);
}

TEST(DrawingElements, HiddenParameterFilter)
{
    // An element stays only if all the parameters it lists are hidden. With {3} hidden, 5 is still
    // visible, so the first element goes and 2 remain. An empty list or a missing key never
    // removes an element.
    const char* entry = R"([{"hideIfParametersVisible": [3, 5]}, {"hideIfParametersVisible": []}, {}])";
    const struct
    {
        std::set<int> hidden;
        size_t kept;
    } cases[] = {{{3, 5, 7}, 3}, {{3}, 2}, {{}, 2}, {{5}, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(make(entry, "default", c.hidden).elements.size(), c.kept) << c.hidden.size();
}

TEST(DrawingElements, VerbsMustMatchThePoints)
{
    // A move or line takes one point, a conic two, a cubic three and a close none. The first
    // element needs 5 points and has 5; the second needs 5 but has 4. In the last, 1 + 3 makes 4,
    // and the extra 7 in a point is ignored.
    const KeDrawingData::Drawing d = make(R"([
        {"sk_pts": [[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]], "sk_verbs": [0, 1, 1, 1, 1, 5]},
        {"sk_pts": [[0, 0], [10, 0], [10, 10], [0, 10]], "sk_verbs": [0, 1, 1, 1, 1, 5]},
        {"sk_pts": [[0, 0], [10, 0], [10, 10]], "sk_verbs": [0, 3]},
        {"sk_pts": [[0, 0], [1, 1, 7], [2, 0], [3, 1]], "sk_verbs": [0, 4]}])");
    // Elements whose verbs and points disagree still keep their place in the list; only their path
    // is empty.
    ASSERT_EQ(d.elements.size(), 4u);
    EXPECT_EQ(d.elements[0].path.countVerbs(), 6);
    EXPECT_EQ(d.elements[0].path.getBounds(), SkRect::MakeLTRB(0, 0, 10, 10));
    EXPECT_TRUE(d.elements[1].path.isEmpty());
    EXPECT_TRUE(d.elements[2].path.isEmpty()); // a conic without weights
    EXPECT_EQ(d.elements[3].path.countPoints(), 4);
}

TEST(DrawingElements, BoundsUnionSkipsElementsWithoutArea)
{
    const KeDrawingData::Drawing d =
        make(R"([{"bounds": [0, 0, 10, 10]}, {"bounds": [20, 5, 10, 0]}, {"bounds": [5, 5, 20, 20, 99]}, {}])");
    // The first and third rectangles reach from 0 to 25 both ways. The second has a height of 0;
    // had it counted, the right edge would be 30. The fifth number, 99, is ignored.
    EXPECT_EQ(d.getBounds(), juce::Rectangle<float>(0, 0, 25, 25));
    EXPECT_EQ(make("[{}]").getBounds(), juce::Rectangle<float>());
}

TEST(DrawingElements, EntriesOtherThanArraysAndObjects)
{
    EXPECT_TRUE(make("null").elements.empty());
    EXPECT_TRUE(make("5").elements.empty());
    EXPECT_TRUE(make(R"("bg")").elements.empty());
    // An object's values are taken in key order.
    const KeDrawingData::Drawing d =
        make(R"({"b": {"default": {"fill": ["f", 2]}}, "a": {"default": {"fill": ["f", 1]}}})");
    // nlohmann::json sorts object keys, so "a" comes before "b" although the text lists it second.
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[0].fillColour, 1u);
    EXPECT_EQ(d.elements[1].fillColour, 2u);
}

// Each malformed element is left out whole, draws nothing, and leaves its
// well-formed neighbour in place.
TEST(DrawingElements, MalformedElementsDrawNothing)
{
    const std::string red = R"("default": {"fill": ["f", 4294901760]})";
    // Each entry is valid JSON, so the fault lies in its structure or range. Some values would
    // look harmless after a narrowing cast: verb 257 becomes 1, a line, in a byte, and colour
    // 4294967296 becomes 0 in 32 bits. 1e39 is beyond the largest float, about 3.4e38.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not an object", "[1, 2]"},
        {"variant not an object", R"({"default": [1], )" + std::string(square) + "}"},
        {"fill of one item", R"({"default": {"fill": ["f"]}, )" + std::string(square) + "}"},
        {"fill kind not a string", R"({"default": {"fill": [1, 4294901760]}, )" + std::string(square) + "}"},
        {"colour a string", R"({"default": {"fill": ["f", "red"]}, )" + std::string(square) + "}"},
        {"negative colour", R"({"default": {"fill": ["f", -1]}, )" + std::string(square) + "}"},
        {"colour past 32 bits", R"({"default": {"fill": ["f", 4294967296]}, )" + std::string(square) + "}"},
        {"gradient of one stop", R"({"default": {"fill": ["g", [[4294901760, [0, 0]]]]}, )" + std::string(square) + "}"},
        {"stroke without width", R"({"default": {"stroke": [4294901760]}, )" + std::string(square) + "}"},
        {"dash intervals not an array", R"({"default": {"dash": [4, 0], "stroke": [4294901760, 2]}, )" + std::string(square) + "}"},
        {"shadow clip of three", R"({"default": {"shadow": [4, 1, [0, 0, 24], 4294901760]}, )" + std::string(square) + "}"},
        {"shadow clip past int", R"({"default": {"shadow": [4, 1, [0, 0, 1e12, 24], 4294901760]}, )" + std::string(square) + "}"},
        {"shake of one", R"({"shake": [3], )" + red + ", " + square + "}"},
        {"blur empty", R"({"blur": [], )" + red + ", " + square + "}"},
        {"point of one number", "{" + red + R"(, "sk_pts": [[2, 2], [22], [22, 22]], "sk_verbs": [0, 1, 1, 5]})"},
        {"point not an array", "{" + red + R"(, "sk_pts": [[2, 2], 5, [22, 22]], "sk_verbs": [0, 1, 1, 5]})"},
        {"points not an array", "{" + red + R"(, "sk_pts": {"0": [2, 2]}, "sk_verbs": [0]})"},
        {"point past float", "{" + red + R"(, "sk_pts": [[2, 2], [1e39, 22], [22, 22]], "sk_verbs": [0, 1, 1, 5]})"},
        {"verb negative", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2], [22, 22]], "sk_verbs": [0, 1, -1, 5]})"},
        {"verb past a byte", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2], [22, 22]], "sk_verbs": [0, 1, 257, 5]})"},
        {"verb fractional", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2], [22, 22]], "sk_verbs": [0, 1, 1.5, 5]})"},
        {"unknown verb", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2], [22, 22]], "sk_verbs": [0, 1, 9, 5]})"},
        {"more verbs than points", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2]], "sk_verbs": [0, 1, 1, 1, 1, 1, 1, 1, 5]})"},
        {"more points than verbs", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2], [22, 22], [2, 22], [9, 9]], "sk_verbs": [0, 1, 5]})"},
        {"first verb not a move", "{" + red + ", " + R"("sk_pts": [[2, 2], [22, 2], [22, 22]], "sk_verbs": [1, 1, 1, 5]})"},
        {"verbs without points", "{" + red + R"(, "sk_verbs": [0, 1, 1, 5]})"},
        {"hidden list not an array", R"({"hideIfParametersVisible": 3, )" + red + ", " + square + "}"},
        {"hidden index a string", R"({"hideIfParametersVisible": ["3"], )" + red + ", " + square + "}"},
        {"bounds of three", R"({"bounds": [0, 0, 5], )" + red + ", " + square + "}"},
    };
    for (const auto& [name, element] : cases)
    {
        // The neighbour has bounds but no fill or stroke, so it adds no paint and any changed
        // pixel comes from the faulty element.
        const std::string entry = "[" + element + R"(, {"bounds": [1, 1, 1, 1]}])";
        // Parameter 3 is hidden so that a hide list wrongly read as 3 or "3" would let the red
        // square through and be noticed.
        const KeDrawingData::Drawing d = handle.makeDrawing(json::parse(entry), "default", {3});
        Raster raster;
        ASSERT_TRUE(raster.canvas);
        d.draw(raster.canvas.get());
        EXPECT_TRUE(raster.untouched()) << name;
        // Must stop the test here, because back() on an empty vector is undefined.
        ASSERT_FALSE(d.elements.empty()) << name;
        // A width of 1 identifies the last element as the neighbour.
        EXPECT_EQ(d.elements.back().bounds[2], 1.0f) << name;
    }
}

// Values JSON text cannot carry (NaN, infinities) arrive only from code; they are malformed too.
TEST(DrawingElements, NonFiniteNumbersDrawNothing)
{
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()})
    {
        json point = json::parse(R"({"default": {"fill": ["f", 4294901760]}})");
        point["sk_pts"] = json::array({json::array({2, 2}), json::array({bad, 22}), json::array({22, 22})});
        point["sk_verbs"] = json::array({0, 1, 1, 5});
        json stroke = json::parse(std::string("{") + square + "}");
        // The outer braces hold one pair that starts with a string, which nlohmann::json reads as
        // an object with the key "stroke", not as an array.
        stroke["default"] = {{"stroke", json::array({4294901760u, bad})}};
        json colour = json::parse(std::string("{") + square + "}");
        colour["default"] = {{"fill", json::array({"f", bad})}};
        for (const json& element : {point, stroke, colour})
        {
            const KeDrawingData::Drawing d = handle.makeDrawing(json::array({element}), "default", {});
            Raster raster;
            d.draw(raster.canvas.get());
            // There is no neighbour here, so an empty list shows that the element was dropped
            // whole. In the failure message dump() writes NaN and infinity as null.
            EXPECT_TRUE(d.elements.empty()) << element.dump();
            EXPECT_TRUE(raster.untouched()) << element.dump();
        }
    }
}
} // namespace
