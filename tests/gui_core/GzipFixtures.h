#pragma once
// Gzip and zlib streams made from text, for the drawing-document tests.

#include <juce_core/juce_core.h>

#include <string>

namespace gzipfixtures
{
// windowBits 15 + 16 asks zlib for the gzip wrapper; 15 alone gives a zlib stream.
inline juce::MemoryBlock compress(const std::string& text, bool gzipWrapper = true)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, 9, gzipWrapper ? 31 : 15);
        zip.write(text.data(), text.size());
    }
    return out.getMemoryBlock();
}
} // namespace gzipfixtures
