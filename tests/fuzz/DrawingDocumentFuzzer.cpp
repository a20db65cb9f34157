// Fuzzes the drawing document's readers with arbitrary text, taken three ways:
// as the gzip bytes of the embedded resource, as a translations file merged
// into the embedded document, and as a whole drawing document. Nothing may
// throw or crash; a merge keeps every English entry of the embedded document
// that the file does not replace with a value of the same kind; every lookup
// any reader makes yields null or a value of a readable kind.

#include "FuzzSupport.h"

#include <GzipJson.h>
#include <KeDrawingJSON.h>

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

// Every entry the panes, controls and HUD look up, for the languages the document may hold.
void readEveryEntry(const json& document)
{
    const char* const languages[] = {"en", "ko", "ja", "pt", "fr", "it", "es", "ar", "zh-Hans", "zh-Hant", "zxx", "he", "none"};
    for (const char* pane : {"bg", "bg-adv"})
        (void)drawingEntry(document, {pane});
    for (const char* language : languages)
    {
        (void)drawingEntry(document, {"clump-labels", language});
        (void)drawingEntry(document, {"clump-labels-adv", language});
        for (int i = 0; i < 24; ++i)
            (void)drawingEntry(document, {"param-labels", std::to_string(i), language});
        for (int v = 0; v < 5; ++v)
        {
            for (const char* parameter : {"0", "16", "17", "19"})
                (void)drawingEntry(document, {"param-string-translations", parameter, std::to_string(v), language});
            (void)drawingEntry(document, {"hud-controls", "0", std::to_string(v), language});
        }
    }
    for (int i = 0; i < 24; ++i)
        (void)drawingEntry(document, {"param-bgs", std::to_string(i)});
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
