// Fuzzes the drawing document's readers with arbitrary text, taken three ways:
// as the gzip bytes of the embedded resource, as a translations file merged
// into the embedded document, and as a whole drawing document. Nothing may
// throw or crash; a merge keeps every English entry of the embedded document
// that the file does not replace with a value of the same kind; every lookup
// any reader makes yields null or a value of a readable kind, and every entry
// builds a drawing (light and dark, with and without hidden parameters) that
// draws without disturbing the canvas's save stack.

#include "FuzzSupport.h"

#include <GzipJson.h>
#include <KeDrawingData.h>
#include <KeDrawingJSON.h>

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <array>
#include <cstdint>
#include <string>

using nlohmann::json;

namespace
{
const json& embeddedDocument()
{
    static const json document = *KeDrawingJSON().document();
    return document;
}

juce::MemoryBlock gzip(const uint8_t* data, size_t size)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, 1, 31);
        zip.write(data, size);
    }
    return out.getMemoryBlock();
}

// Builds and draws the entry in both themes, with no hidden parameters and with some.
void drawEntry(const json& entry)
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
void readEveryEntry(const json& document)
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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const json& embedded = embeddedDocument();

    // The bytes as a gzip stream.
    readEveryEntry(parseGzippedJSON(data, size));

    // The text as a translations file.
    const juce::MemoryBlock file = gzip(data, size);
    if (const KeDrawingJSON::Document merged = mergeTranslationsData(embedded, file.getData(), file.getSize()))
    {
        FUZZ_CHECK(merged->is_object());
        readEveryEntry(*merged);
        for (const auto& [key, value] : embedded.items())
        {
            const auto kept = merged->find(key);
            FUZZ_CHECK(kept != merged->end());
            FUZZ_CHECK(kept->type() == value.type() || (kept->is_number() && value.is_number()));
        }
    }

    // The text as the drawing document itself.
    json document;
    try
    {
        document = json::parse(data, data + size);
    }
    catch (const json::exception&)
    {
        return 0;
    }
    KeDrawingJSON instance(std::move(document));
    readEveryEntry(*instance.document());
    return 0;
}
