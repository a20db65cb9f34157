/*
 * Parses the embedded document and publishes it through an atomic pointer. Translations are merged
 * into a copy that then replaces it, so a reader holding the earlier pointer keeps an unchanged
 * document. mergeTranslations finds and reads the file, mergeTranslationsData builds the copy, and
 * drawingEntry walks whichever document it is given.
 */
#include "KeDrawingJSON.h"

#include "DroppedErrors.h"
#include "GzipJson.h"

#include <BinaryData.h>
#include <BoundedRead.h>
#include <ProductConstants.h>

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace
{
// JSON kinds as the drawing format sees them: all numbers are one kind.
int kindOf(const nlohmann::json& value)
{
    // Without this, a translated 12.5 could not replace an integer 12.
    return value.is_number() ? int(nlohmann::json::value_t::number_float) : int(value.type());
}

// Moves values out of from, which must not be relied on afterwards.
void mergeObject(nlohmann::json& into, nlohmann::json& from)
{
    for (auto item = from.begin(); item != from.end(); ++item)
    {
        nlohmann::json& value = item.value();
        const auto existing = into.find(item.key());
        // Two objects are merged before the kind test, which would otherwise replace the whole
        // object and lose keys the translation lacks.
        if (existing == into.end())
            into[item.key()] = std::move(value);
        else if (existing->is_object() && value.is_object())
            mergeObject(*existing, value);
        else if (kindOf(*existing) == kindOf(value))
            *existing = std::move(value);
    }
}

nlohmann::json parseEmbeddedDocument()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource("KeDrawing_json_gz", size);
    return parseGzippedJSON(data, size_t(size > 0 ? size : 0));
}
} // namespace

std::shared_ptr<KeDrawingJSON> KeDrawingJSON::getInstance()
{
    static juce::SpinLock lock;
    static std::weak_ptr<KeDrawingJSON> live;
    // Parsing happens under the lock, so a concurrent caller waits and receives the same instance.
    const juce::SpinLock::ScopedLockType hold(lock);
    if (auto instance = live.lock())
        return instance;
    auto instance = std::make_shared<KeDrawingJSON>();
    live = instance;
    return instance;
}

KeDrawingJSON::KeDrawingJSON() : KeDrawingJSON(parseEmbeddedDocument()) {}

KeDrawingJSON::KeDrawingJSON(nlohmann::json document)
    : mJson(std::make_shared<const nlohmann::json>(std::move(document)))
{
}

void KeDrawingJSON::mergeTranslations(TranslationLimits limits)
{
    // An early return or a caught exception still completes the call, so this instance does not
    // look for the file again.
    std::call_once(mTranslationsOnce, [this, limits] {
        try
        {
            const std::string path = findSharedDataFile(translationsRelativePath);
            if (path.empty() || ::access(path.c_str(), F_OK) != 0)
                return;
            const mrvfiles::BoundedFile file = mrvfiles::readFileUpTo(path, limits.fileBytes);
            if (file.outcome != mrvfiles::BoundedFile::Outcome::read)
                return;
            if (Document merged = mergeTranslationsData(*document(), file.bytes.data(), file.bytes.size(), limits.textBytes))
                mJson.store(std::move(merged));
        }
        catch (...)
        {
            DroppedErrors::recordCurrentException("translation merging");
            // Out of memory while merging: English stays available.
        }
    });
}

KeDrawingJSON::Document mergeTranslationsData(const nlohmann::json& document, const void* data, size_t size,
                                              size_t maxTextBytes)
{
    nlohmann::json translations = parseGzippedJSON(data, size, maxTextBytes);
    if (!translations.is_object())
        return nullptr;
    // A deep copy, because readers may be using the original.
    auto merged = std::make_shared<nlohmann::json>(document);
    // An embedded document that could not be decoded is null; starting from an empty object lets
    // the translations still be added.
    if (!merged->is_object())
        *merged = nlohmann::json::object();
    mergeObject(*merged, translations);
    return merged;
}

const nlohmann::json& drawingEntry(const nlohmann::json& document, std::initializer_list<std::string_view> path)
{
    // Static, so the returned reference outlives the call. A found value instead lives inside
    // document and lasts only as long as that does. An empty path returns document itself.
    static const nlohmann::json missing;
    const nlohmann::json* at = &document;
    for (std::string_view key : path)
    {
        if (!at->is_object())
            return missing;
        const auto found = at->find(key);
        if (found == at->end())
            return missing;
        at = &*found;
    }
    return *at;
}
