// Fuzzes the drawing document's readers with arbitrary text, taken three ways:
// as the gzip bytes of the embedded resource, as a translations file merged
// into the embedded document, and as a whole drawing document. Nothing may
// throw or crash; a merge keeps every English entry of the embedded document
// that the file does not replace with a value of the same kind; every lookup
// any reader makes yields null or a value of a readable kind, and every entry
// builds a drawing (light and dark, with and without hidden parameters) that
// draws without disturbing the canvas's save stack.

#include "DrawingReaders.h"

#include <GzipJson.h>

#include <cstdint>

using nlohmann::json;
using fuzzreaders::readEveryEntry;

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
