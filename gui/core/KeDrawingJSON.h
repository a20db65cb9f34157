#pragma once
// The drawing document: the window's backgrounds, labels and value texts as
// vector drawings, parsed once per process from the embedded resource and
// shared by every editor while anything holds it. The installed translations
// file is merged into it at most once per instance, lazily, by the first reader
// that needs a language other than English.
//
// Threads: any. getInstance serialises on a spin lock; the document is
// immutable once published and replaced whole (atomic shared pointer), so
// readers on the message and render threads never wait for each other.
// Readers keep the shared pointer from document() while they use it.

#include "GzipJson.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string_view>

class KeDrawingJSON
{
public:
    using Document = std::shared_ptr<const nlohmann::json>;

    // The live instance, or a new one parsed from the embedded resource when
    // the last holder has gone.
    static std::shared_ptr<KeDrawingJSON> getInstance();

    // Parses the embedded drawing document (null when it cannot be decoded).
    KeDrawingJSON();
    // A given document, for tools and tests.
    explicit KeDrawingJSON(nlohmann::json document);

    KeDrawingJSON(const KeDrawingJSON&) = delete;
    KeDrawingJSON& operator=(const KeDrawingJSON&) = delete;

    Document document() const { return mJson.load(); }

    // The sizes beyond which the translations file counts as unreadable: on
    // disk, and decompressed. Tests and the fuzzer lower them.
    struct TranslationLimits
    {
        size_t fileBytes = maxTranslationsFileBytes;
        size_t textBytes = maxGzipJsonBytes;
    };

    // Merges the installed translations file once for this instance; later
    // calls, and concurrent ones once the first has finished, do nothing. A
    // file beyond either limit is not merged.
    void mergeTranslations() { mergeTranslations(TranslationLimits{}); }
    void mergeTranslations(TranslationLimits limits);

private:
    std::once_flag mTranslationsOnce;
    std::atomic<Document> mJson;
};

// The document with a translations file merged in, or null when the file is
// not a gzip stream of a JSON object. A key of the file replaces or joins the
// document's only where the kinds agree (object, array, string, number,
// boolean): objects merge key by key, recursively; any other value of the
// same kind replaces the document's; a key the document lacks is added.
// Entries of another kind are skipped, so the result stays usable.
KeDrawingJSON::Document mergeTranslationsData(const nlohmann::json& document, const void* data, size_t size,
                                              size_t maxTextBytes = maxGzipJsonBytes);

// The value under a path of object keys, or a null value when any step is
// missing or not an object. Never throws, never changes the document.
const nlohmann::json& drawingEntry(const nlohmann::json& document, std::initializer_list<std::string_view> path);
