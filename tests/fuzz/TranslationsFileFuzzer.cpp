// Fuzzes the installed translations file as the window reads it: the bytes
// are the file itself (gzip or not, truncated, any JSON), installed under a
// private data folder and merged once into a fresh copy of the embedded
// drawing document by the document's own reader. Nothing may throw or crash;
// whatever the file holds, every top-level entry of the embedded document
// stays there with a value of its kind, a second merge changes nothing, and
// every lookup the panes, controls and HUD make in any language builds a
// drawing that draws. A custom mutator changes the JSON inside a gzip input
// and compresses it again, so that the search reaches the document's readers
// rather than stopping at zlib; some mutations still go to the raw bytes.
// A second merge under small size limits (on disk and decompressed) must
// leave the document untouched for exactly the files beyond either.

#include "DrawingReaders.h"

#include <ProductRelease.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

using nlohmann::json;

namespace
{
const json& embeddedDocument()
{
    static const json document = *KeDrawingJSON().document();
    return document;
}

// The data folder the reader searches, set once for the whole run; only
// this folder can hold the file.
const juce::File& installedFile()
{
    static const FuzzTempFolder folder;
    static const juce::File file = [] {
        FUZZ_CHECK(::setenv("XDG_DATA_HOME", folder.root.getFullPathName().toRawUTF8(), 1) == 0);
        FUZZ_CHECK(::setenv("XDG_DATA_DIRS", folder.file("none").getFullPathName().toRawUTF8(), 1) == 0);
        const juce::File installed = folder.root.getChildFile(translationsRelativePath);
        FUZZ_CHECK(installed.getParentDirectory().createDirectory());
        return installed;
    }();
    return file;
}

bool sameKind(const json& a, const json& b)
{
    return a.type() == b.type() || (a.is_number() && b.is_number());
}

// The decompressed text of a gzip input; nothing when the bytes are no gzip
// stream or decompress to more than limit bytes.
std::optional<juce::MemoryBlock> gunzip(const uint8_t* data, size_t size, size_t limit)
{
    if (size < 2 || data[0] != 0x1f || data[1] != 0x8b)
        return std::nullopt;
    juce::MemoryInputStream in(data, size, false);
    juce::GZIPDecompressorInputStream unzip(&in, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryBlock text;
    char buffer[4096];
    for (int n; (n = unzip.read(buffer, sizeof(buffer))) > 0;)
    {
        text.append(buffer, size_t(n));
        if (text.getSize() > limit)
            return std::nullopt;
    }
    return text;
}
} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    std::optional<juce::MemoryBlock> text = seed % 8 != 0 ? gunzip(data, size, 1 << 16) : std::nullopt;
    if (!text)
        return LLVMFuzzerMutate(data, size, maxSize);
    const size_t used = text->getSize();
    text->setSize(used + 256 + used / 4, true);
    const size_t mutated = LLVMFuzzerMutate(static_cast<uint8_t*>(text->getData()), used, text->getSize());
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, 1, 31);
        zip.write(text->getData(), mutated);
    }
    if (out.getDataSize() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.getData(), out.getDataSize());
    return out.getDataSize();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const json& embedded = embeddedDocument();
    FUZZ_CHECK(installedFile().replaceWithData(data, size));

    KeDrawingJSON drawing{json(embedded)};
    drawing.mergeTranslations();
    const KeDrawingJSON::Document merged = drawing.document();
    FUZZ_CHECK(merged != nullptr && merged->is_object());
    for (const auto& [key, value] : embedded.items())
    {
        const auto kept = merged->find(key);
        FUZZ_CHECK(kept != merged->end() && sameKind(*kept, value));
    }

    // Once per document: a later reader's merge neither reads the file again nor swaps the document.
    FUZZ_CHECK(installedFile().replaceWithText("{}"));
    drawing.mergeTranslations();
    FUZZ_CHECK(drawing.document() == merged);

    fuzzreaders::readEveryEntry(*merged);

    // Under small limits: a file beyond either limit is not merged at all;
    // within both, the merge is the one above.
    constexpr KeDrawingJSON::TranslationLimits small{1024, 8192};
    FUZZ_CHECK(installedFile().replaceWithData(data, size));
    KeDrawingJSON limited{json(embedded)};
    limited.mergeTranslations(small);
    const std::optional<juce::MemoryBlock> text = gunzip(data, size, small.textBytes);
    if (size > small.fileBytes || (size >= 2 && data[0] == 0x1f && data[1] == 0x8b && !text))
        FUZZ_CHECK(*limited.document() == embedded);
    else
        FUZZ_CHECK(*limited.document() == *merged);
    return 0;
}
