#include "PresetUrl.h"

#include <ParameterConversions.h>
#include <ParameterTable.h>
#include <ProductConstants.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace
{
float tableDefaultNormalised(int index)
{
    return std::clamp(plainToNormalised(index, parameterSpec(index).defaultValue), 0.0f, 1.0f);
}

// Every entry of every parameter's ID list; a later parameter wins a shared ID.
const std::map<juce::String, int>& parameterIndexById()
{
    static const std::map<juce::String, int> byId = [] {
        std::map<juce::String, int> ids;
        for (int index = 0; index < numParameters; ++index)
            for (const char* id : parameterSpec(index).ids)
                ids[juce::String(id)] = index;
        return ids;
    }();
    return byId;
}

// The pieces of text between separators; double quotes protect their
// content and empty pieces count.
juce::StringArray pieces(const juce::String& text, const char* separator)
{
    juce::StringArray result;
    result.addTokens(text, separator, "\"");
    return result;
}

void applyPairs(const juce::String& query, const char* pairSeparator, const char* keySeparator,
                NormalisedParameterValues& values, std::array<bool, numParameters>& named)
{
    const auto& byId = parameterIndexById();
    for (const juce::String& pair : pieces(query, pairSeparator))
    {
        const juce::StringArray parts = pieces(pair, keySeparator);
        const juce::String key = parts.size() > 0 ? parts[0] : juce::String();
        const auto found = byId.find(key);
        if (found == byId.end())
            continue;
        const juce::String valueText = parts.size() > 1 ? parts[1] : juce::String();
        auto start = valueText.getCharPointer();
        const double plain = juce::CharacterFunctions::readDoubleValue(start);
        const float normalised = plainToNormalised(found->second, float(plain));
        if (!std::isfinite(normalised))
            continue;
        values[size_t(found->second)] = std::clamp(normalised, 0.0f, 1.0f);
        named[size_t(found->second)] = true;
    }
}
} // namespace

juce::String presetUrlValueText(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 6);
    return juce::String(text, size_t(result.ptr - text));
}

juce::String buildPresetUrl(const PlainParameterValues& plain)
{
    // Parameter 0 (the power switch) stays out, so a shared setting never
    // switches the receiving instance off.
    juce::StringArray pairs;
    for (int index = 1; index < numParameters; ++index)
    {
        const ParameterSpec& spec = parameterSpec(index);
        const float value = plain[size_t(index)];
        if (value == spec.defaultValue) // NaN differs from every default
            continue;
        pairs.add(juce::String(spec.ids.empty() ? "" : spec.ids.front()) + "=" + presetUrlValueText(double(value)));
    }
    juce::String url = juce::String(productPageUrl) + "/" + productVersion;
    if (!pairs.isEmpty())
        url << "?" << pairs.joinIntoString("&");
    return url;
}

NormalisedParameterValues readPresetUrl(const juce::String& text)
{
    NormalisedParameterValues values{};
    std::array<bool, numParameters> named{};
    const juce::StringArray parts = pieces(text, "?");
    if (!parts.isEmpty())
    {
        const juce::String query = parts.size() > 1 ? parts[1] : juce::String();
        applyPairs(query, "&", "=", values, named);
        applyPairs(query, "/", ":", values, named);
    }
    for (int index = 0; index < numParameters; ++index)
        if (!named[size_t(index)])
            values[size_t(index)] = tableDefaultNormalised(index);
    return values;
}
