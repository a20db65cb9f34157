// The embedded drawing document as the window shows it: both pane backgrounds
// with their group labels, and every control's background, label and first
// value text placed on the control rectangles of the parameter table. Goldens
// at 100 % and 200 %, light and dark; a channel may differ by 2 and 0.02 % of
// the pixels may differ (fewer than one short word's pixels). Also checks that the document's geometry is the
// parameter table's.

#include "GoldenImage.h"
#include "KeDrawingData.h"

#include <ParameterTable.h>

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr mrvtest::Tolerance tolerance{2, 0.0002};

const nlohmann::json& document()
{
    static const KeDrawingJSON::Document held = KeDrawingJSON().document();
    return *held;
}

void drawAt(SkCanvas& canvas, const nlohmann::json& entry, const char* variant, float x, float y)
{
    static const KeDrawingData handle{nullptr};
    canvas.save();
    canvas.translate(x, y);
    handle.makeDrawing(entry, variant, {}).draw(&canvas);
    canvas.restore();
}

TEST(ContentArt, WindowLightAndDarkAtOneAndTwo)
{
    for (const char* variant : {"default", "dark"})
        for (float scale : {1.0f, 2.0f})
        {
            const int width = int(722 * scale), height = int(404 * scale);
            std::vector<uint32_t> pixels(size_t(width * height), 0);
            auto canvas = SkCanvas::MakeRasterDirect(
                SkImageInfo::Make(width, height, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(),
                size_t(width) * 4);
            ASSERT_TRUE(canvas);
            canvas->scale(scale, scale);
            const nlohmann::json& d = document();
            drawAt(*canvas, drawingEntry(d, {"bg"}), variant, 0, 0);
            drawAt(*canvas, drawingEntry(d, {"clump-labels", "en"}), variant, 0, 0);
            drawAt(*canvas, drawingEntry(d, {"bg-adv"}), variant, 552, 0);
            drawAt(*canvas, drawingEntry(d, {"clump-labels-adv", "en"}), variant, 552, 0);
            for (int i = 0; i < numParameters; ++i)
            {
                const ParameterSpec& spec = parameterSpec(i);
                const std::string index = std::to_string(i);
                drawAt(*canvas, drawingEntry(d, {"param-bgs", index}), variant, spec.bounds.x, spec.bounds.y);
                drawAt(*canvas, drawingEntry(d, {"param-labels", index, "en"}), variant, spec.bounds.x, spec.bounds.y);
            }
            // Choice texts centred in their value rectangles, as the choice controls place them.
            static const KeDrawingData handle{nullptr};
            for (int i : {0, 16, 17, 19})
            {
                const ParameterSpec& spec = parameterSpec(i);
                const RectSpec& area = spec.valueRects.at(spec.valueRects.size() - 1);
                const KeDrawingData::Drawing text = handle.makeDrawing(
                    drawingEntry(d, {"param-string-translations", std::to_string(i), i == 16 ? "0" : "1", "en"}),
                    variant, {});
                const juce::Rectangle<float> box = text.getBounds();
                canvas->save();
                canvas->translate(area.x + (area.width - box.getWidth()) / 2,
                                  area.y + (area.height - box.getHeight()) / 2);
                text.draw(canvas.get());
                canvas->restore();
            }
            const std::string name =
                std::string("window-") + (variant[1] == 'a' ? "dark" : "light") + (scale == 2.0f ? "-x2" : "");
            EXPECT_MATCHES_GOLDEN(name, pixels.data(), width, height, size_t(width) * 4, mrvtest::PixelOrder::BGRA,
                                  tolerance);
        }
}

// Every control background is laid out on its control's rectangle, and each
// label stays inside it: the drawings are made from the parameter table.
TEST(ContentArt, ControlDrawingsFitTheirControls)
{
    static const KeDrawingData handle{nullptr};
    const nlohmann::json& d = document();
    for (int i = 0; i < numParameters; ++i)
    {
        const ParameterSpec& spec = parameterSpec(i);
        const std::string index = std::to_string(i);
        const juce::Rectangle<float> control(0, 0, spec.bounds.width, spec.bounds.height);
        const KeDrawingData::Drawing background =
            handle.makeDrawing(drawingEntry(d, {"param-bgs", index}), "default", {});
        if (!background.elements.empty())
        {
            EXPECT_EQ(background.getBounds(), control) << i;
        }
        const KeDrawingData::Drawing label =
            handle.makeDrawing(drawingEntry(d, {"param-labels", index, "en"}), "default", {});
        EXPECT_TRUE(control.contains(label.getBounds())) << i << " " << label.getBounds().toString();
        for (const KeDrawingData::Element& element : label.elements)
        {
            EXPECT_FALSE(element.path.isEmpty()) << i;
            const SkRect& outline = element.path.getBounds();
            EXPECT_TRUE(control.contains(juce::Rectangle<float>::leftTopRightBottom(outline.left(), outline.top(),
                                                                                    outline.right(), outline.bottom())))
                << i;
        }
    }
    EXPECT_FALSE(drawingEntry(d, {"param-bgs"}).contains("17"));
}

TEST(ContentArt, EveryEnglishLabelAndValueTextIsDrawn)
{
    static const KeDrawingData handle{nullptr};
    const nlohmann::json& d = document();
    const std::vector<std::vector<std::string>> paths = {
        {"clump-labels", "en"},       {"clump-labels-adv", "en"},   {"param-labels", "1", "en"},
        {"param-labels", "2", "en"},  {"param-labels", "18", "en"}, {"param-labels", "20", "en"},
        {"param-labels", "21", "en"},
    };
    for (const auto& path : paths)
    {
        const nlohmann::json* entry = &d;
        for (const std::string& key : path)
            entry = &drawingEntry(*entry, {key});
        EXPECT_FALSE(handle.makeDrawing(*entry, "default", {}).elements.empty()) << path[0] << "/" << path[1];
    }
    // Value texts are 26 high; "HQ Mode" is a 30 by 18 button in the banner row.
    struct Values
    {
        const char* parameter;
        int count;
        float height;
    };
    for (const Values& values : {Values{"0", 2, 26}, {"16", 5, 26}, {"17", 2, 26}, {"19", 2, 18}})
        for (int v = 0; v < values.count; ++v)
        {
            const KeDrawingData::Drawing text = handle.makeDrawing(
                drawingEntry(d, {"param-string-translations", values.parameter, std::to_string(v), "en"}), "dark", {});
            ASSERT_FALSE(text.elements.empty()) << values.parameter << "/" << v;
            const juce::Rectangle<float> box = text.getBounds();
            EXPECT_EQ(box.getPosition(), juce::Point<float>(0, 0));
            EXPECT_EQ(box.getHeight(), values.height);
            EXPECT_GT(box.getWidth(), 5.0f);
        }
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(handle.makeDrawing(drawingEntry(d, {"hud-controls", "0", std::to_string(v), "en"}), "default", {})
                      .elements.size(),
                  1u)
            << v;
}
// WCAG relative luminance and contrast of two opaque ARGB colours.
double luminance(SkColor c)
{
    const auto channel = [](uint32_t v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}

double contrast(SkColor a, SkColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text on the group panels reads at a contrast of at least 4.5:1 in both themes.
TEST(ContentArt, LabelsContrastWithThePanelsInBothThemes)
{
    static const KeDrawingData handle{nullptr};
    const nlohmann::json& d = document();
    for (const char* variant : {"default", "dark"})
    {
        SkColor panel = 0;
        for (const KeDrawingData::Element& element : handle.makeDrawing(drawingEntry(d, {"bg"}), variant, {}).elements)
            if (element.bounds[2] == 245 && element.bounds[3] == 176) // the bass group's area
                panel = element.fillColour;
        ASSERT_NE(panel, 0u) << variant;

        std::vector<const nlohmann::json*> entries = {&drawingEntry(d, {"clump-labels", "en"})};
        for (int i = 0; i < numParameters; ++i)
            entries.push_back(&drawingEntry(d, {"param-labels", std::to_string(i), "en"}));
        for (int v = 0; v < 5; ++v)
            entries.push_back(&drawingEntry(d, {"param-string-translations", "16", std::to_string(v), "en"}));
        int texts = 0;
        for (const nlohmann::json* entry : entries)
            for (const KeDrawingData::Element& element : handle.makeDrawing(*entry, variant, {}).elements)
            {
                ++texts;
                EXPECT_GE(contrast(element.fillColour, panel), 4.5) << variant << std::hex << " " << element.fillColour;
            }
        EXPECT_GT(texts, 23) << variant; // "HQ Mode" is checked on the banner row below

        // "Master On/Off" reads on the side column's gradient, from top to bottom.
        std::vector<SkColor> column;
        for (const nlohmann::json& element : drawingEntry(d, {"bg"}))
            if (element.value("tag", "") == "side")
                for (const nlohmann::json& stop : element[variant]["fill"][1])
                    column.push_back(stop[0].get<SkColor>());
        ASSERT_EQ(column.size(), 2u) << variant;
        for (int v = 0; v < 2; ++v)
            for (const KeDrawingData::Element& element :
                 handle
                     .makeDrawing(drawingEntry(d, {"param-string-translations", "0", std::to_string(v), "en"}), variant,
                                  {})
                     .elements)
                for (SkColor background : column)
                    EXPECT_GE(contrast(element.fillColour, background), 4.5) << variant << " Master On/Off " << v;
    }
}

// The banner row under the main toolbar is dark in both themes: the toolbar's
// white icons read on it at 3:1 and more, and so do the texts of what sits
// there (the gain fields' white values on their wells, "HQ" off and on); HQ's
// two states differ at a glance: an outline when off, a filled pill when on,
// with no well of its own beneath that would show inside the outline.
TEST(ContentArt, TheBannerRowReadsInBothThemes)
{
    static const KeDrawingData handle{nullptr};
    const nlohmann::json& d = document();
    constexpr SkColor icon = 0xFFFFFFFF; // the banner's glyphs
    for (const char* variant : {"default", "dark"})
    {
        SCOPED_TRACE(variant);
        // The main toolbar above it keeps its own text: own colour 5 (black, white in the dark theme).
        const SkColor toolbarText = std::string(variant) == "dark" ? 0xFFFFFFFF : 0xFF000000;
        for (const char* pane : {"bg", "bg-adv"})
        {
            SkColor band = 0, strip = 0;
            for (const nlohmann::json& element : drawingEntry(d, {pane}))
            {
                const KeDrawingData::Drawing one = handle.makeDrawing(nlohmann::json::array({element}), variant, {});
                if (element.value("tag", "") == "band")
                    band = one.elements.at(0).fillColour;
                if (element.value("tag", "") == "toolbar")
                    strip = one.elements.at(0).fillColour;
            }
            ASSERT_NE(band, 0u) << pane;
            EXPECT_GE(contrast(icon, band), 4.5) << pane;
            EXPECT_GE(contrast(toolbarText, strip), 4.5) << pane << ": the main toolbar's text";

            for (const char* gain : {"22", "23"})
                for (const KeDrawingData::Element& well :
                     handle.makeDrawing(drawingEntry(d, {"param-bgs", gain}), variant, {}).elements)
                    EXPECT_GE(contrast(icon, well.fillColour), 4.5) << "gain field " << gain;

            if (std::string(pane) != "bg-adv")
                continue;
            std::vector<SkColor> fills[2];
            for (int v = 0; v < 2; ++v)
            {
                const KeDrawingData::Drawing hq = handle.makeDrawing(
                    drawingEntry(d, {"param-string-translations", "19", std::to_string(v), "en"}), variant, {});
                ASSERT_EQ(hq.elements.size(), 2u) << v;
                const SkColor box = hq.elements[0].fillColour, text = hq.elements[1].fillColour;
                fills[v] = {box, text};
                EXPECT_GE(contrast(text, box != 0 ? box : band), 4.5) << "HQ " << v;
            }
            EXPECT_EQ(fills[0][0], 0u) << "HQ off is an outline";
            EXPECT_TRUE(drawingEntry(d, {"param-bgs", "19"}).empty()) << "HQ's pill is its only box";
            EXPECT_NE(fills[1][0], 0u) << "HQ on is filled";
            EXPECT_GE(contrast(fills[1][0], band), 1.5) << "the filled pill stands out from the row";
        }
    }
}
// Each group's accent bar lies whole inside its group, clear of the group's top
// edge: on the edge, the window's top or the line between groups cut it in half.
TEST(ContentArt, AccentBarsLieWholeInsideTheirGroups)
{
    static const KeDrawingData handle{nullptr};
    const nlohmann::json& d = document();
    for (const char* pane : {"bg", "bg-adv"})
    {
        std::vector<juce::Rectangle<float>> groups, accents;
        for (const nlohmann::json& element : drawingEntry(d, {pane}))
        {
            const std::string tag = element.value("tag", "");
            if (tag != "group" && tag != "accent")
                continue;
            const KeDrawingData::Drawing one = handle.makeDrawing(nlohmann::json::array({element}), "default", {});
            ASSERT_EQ(one.elements.size(), 1u);
            const SkRect& outline = one.elements[0].path.getBounds();
            (tag == "group" ? groups : accents)
                .push_back(juce::Rectangle<float>::leftTopRightBottom(outline.left(), outline.top(), outline.right(),
                                                                      outline.bottom()));
        }
        ASSERT_FALSE(accents.empty()) << pane;
        ASSERT_EQ(accents.size(), groups.size()) << pane;
        for (const juce::Rectangle<float>& accent : accents)
        {
            const bool inside = std::any_of(groups.begin(), groups.end(), [&](const juce::Rectangle<float>& group) {
                return group.contains(accent) && accent.getY() >= group.getY() + 1;
            });
            EXPECT_TRUE(inside) << pane << " " << accent.toString();
        }
    }
}
} // namespace
