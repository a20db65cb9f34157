#pragma once
// What the window's readers do with a drawing document, for the harnesses
// that feed it: every entry the panes, controls and HUD look up, in every
// language, built as a drawing in both themes (with and without hidden
// parameters) and drawn on a small raster canvas whose save stack must come
// back as it was. Harness threads only; the canvas is shared and static.

#include "FuzzSupport.h"

#include <KeDrawingData.h>
#include <KeDrawingJSON.h>

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace fuzzreaders
{
using nlohmann::json;

// Builds and draws the entry in both themes, with no hidden parameters and with some.
inline void drawEntry(const json& entry)
{
    static const KeDrawingData handle{nullptr};
    static std::array<uint32_t, 16 * 16> pixels;
    static const std::unique_ptr<SkCanvas> canvas = SkCanvas::MakeRasterDirect(
        SkImageInfo::Make(16, 16, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), 16 * 4);
    for (const char* variant : {"default", "dark"})
        for (const std::set<int>& hidden : {std::set<int>{}, std::set<int>{0, 3, 5, 16}})
        {
            KeDrawingData::Drawing drawing = handle.makeDrawing(entry, variant, hidden);
            drawing.opacity = hidden.empty() ? 1.0f : 0.5f;
            const int saveCount = canvas->getSaveCount();
            drawing.draw(canvas.get());
            FUZZ_CHECK(canvas->getSaveCount() == saveCount);
            (void)drawing.getBounds();
        }
}

// Every entry the panes, controls and HUD look up, for the languages the document may hold.
inline void readEveryEntry(const json& document)
{
    const char* const languages[] = {"en", "ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none"};
    for (const char* pane : {"bg", "bg-adv"})
        drawEntry(drawingEntry(document, {pane}));
    for (const char* language : languages)
    {
        drawEntry(drawingEntry(document, {"clump-labels", language}));
        drawEntry(drawingEntry(document, {"clump-labels-adv", language}));
        for (int i = 0; i < 24; ++i)
            drawEntry(drawingEntry(document, {"param-labels", std::to_string(i), language}));
        for (int v = 0; v < 5; ++v)
        {
            for (const char* parameter : {"0", "16", "17", "19"})
                drawEntry(drawingEntry(document, {"param-string-translations", parameter, std::to_string(v), language}));
            drawEntry(drawingEntry(document, {"hud-controls", "0", std::to_string(v), language}));
        }
    }
    for (int i = 0; i < 24; ++i)
        drawEntry(drawingEntry(document, {"param-bgs", std::to_string(i)}));
}
} // namespace fuzzreaders
