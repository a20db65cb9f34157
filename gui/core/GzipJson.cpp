/*
 * Inflates a gzip buffer chunk by chunk into a string, then parses it; failures come back as a
 * null value.
 */
#include "GzipJson.h"

#include "DroppedErrors.h"

#include <juce_core/juce_core.h>

#include <string>

nlohmann::json parseGzippedJSON(const void* data, size_t size, size_t maxTextBytes)
{
    try
    {
        if (data == nullptr || size == 0)
            return nullptr;
        // The decompressor owns the memory stream and deletes it.
        juce::GZIPDecompressorInputStream gzip(new juce::MemoryInputStream(data, size, true), true,
                                               juce::GZIPDecompressorInputStream::gzipFormat);
        std::string text;
        char chunk[16384];
        for (;;)
        {
            const int got = gzip.read(chunk, int(sizeof(chunk)));
            if (got <= 0)
                break;
            // Checked before appending, so the text never exceeds the limit; exactly maxTextBytes
            // still passes.
            if (text.size() + size_t(got) > maxTextBytes)
                return nullptr;
            text.append(chunk, size_t(got));
        }
        if (text.empty())
            return nullptr;
        // Exceptions stay enabled so that a syntax error reaches the handler below and is
        // recorded.
        return nlohmann::json::parse(text, nullptr, true, false);
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("compressed JSON reading");
        // Not JSON, or out of memory: the document is simply absent.
        return nullptr;
    }
}
