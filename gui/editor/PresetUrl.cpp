#include "PresetUrl.h"

#include <ParameterConversions.h>
#include <ParameterTable.h>
#include <ProductConstants.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{
float tableDefaultNormalised(int index)
{
    return std::clamp(plainToNormalised(index, parameterSpec(index).defaultValue), 0.0f, 1.0f);
}

// Every entry of every parameter's ID list; a later parameter wins a shared ID.
const std::map<std::string, int, std::less<>>& parameterIndexById()
{
    static const std::map<std::string, int, std::less<>> byId = [] {
        std::map<std::string, int, std::less<>> ids;
        for (int index = 0; index < numParameters; ++index)
            for (const char* id : parameterSpec(index).ids)
                ids[id] = index;
        return ids;
    }();
    return byId;
}

// The pieces of text between separators; double quotes protect their content
// (and stay in the piece), empty pieces count, and an empty text has none.
// The text is split as bytes: separators and quotes are ASCII, which never
// occurs inside a UTF-8 sequence, so malformed text from the clipboard splits
// safely too.
std::vector<std::string_view> pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> result;
    if (text.empty())
        return result;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == separator && !quoted)
        {
            result.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    result.push_back(text.substr(start));
    return result;
}

// The number the value text starts with (after blanks and a "+"), 0 without
// one; "inf" and "nan" read as such, and a number beyond double's range reads
// as NaN, so its pair counts as absent. Read with std::from_chars, which is
// independent of the C locale and safe with exponents of any length.
double leadingNumber(std::string_view valueText)
{
    size_t start = 0;
    auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (start < valueText.size() && isBlank(valueText[start]))
        ++start;
    if (start + 1 < valueText.size() && valueText[start] == '+' && valueText[start + 1] != '-')
        ++start;
    double number = 0;
    const auto result = std::from_chars(valueText.data() + start, valueText.data() + valueText.size(), number);
    if (result.ec == std::errc::result_out_of_range)
        return std::numeric_limits<double>::quiet_NaN();
    return result.ec == std::errc() ? number : 0.0;
}

void applyPairs(std::string_view query, char pairSeparator, char keySeparator, NormalisedParameterValues& values,
                std::array<bool, numParameters>& named)
{
    const auto& byId = parameterIndexById();
    for (const std::string_view pair : pieces(query, pairSeparator))
    {
        const std::vector<std::string_view> parts = pieces(pair, keySeparator);
        const auto found = byId.find(parts.empty() ? std::string_view() : parts[0]);
        if (found == byId.end())
            continue;
        const double plain = leadingNumber(parts.size() > 1 ? parts[1] : std::string_view());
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
    const std::string bytes = text.toStdString();
    const std::vector<std::string_view> parts = pieces(bytes, '?');
    const std::string_view query = parts.size() > 1 ? parts[1] : std::string_view();
    applyPairs(query, '&', '=', values, named);
    applyPairs(query, '/', ':', values, named);
    for (int index = 0; index < numParameters; ++index)
        if (!named[size_t(index)])
            values[size_t(index)] = tableDefaultNormalised(index);
    return values;
}
