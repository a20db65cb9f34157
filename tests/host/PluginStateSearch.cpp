/*
 * Looks for a saved block first in the raw bytes, then in each stretch that reads as JUCE base64,
 * decoding it and searching the result the same way. Each decoding uses up one level of depth,
 * which bounds the recursion.
 */
#include "PluginStateSearch.h"

#include "SavedStateBlock.h"

#include <cstring>

namespace mrvhost
{
namespace
{
bool isJuceBase64Char(char c)
{
    return juce::CharacterFunctions::isLetterOrDigit(juce::juce_wchar(juce::uint8(c))) || c == '.' || c == '+';
}
} // namespace

std::unique_ptr<juce::XmlElement> findPluginStateRoot(const juce::MemoryBlock& data, int depth)
{
    const auto* bytes = static_cast<const char*>(data.getData());
    const auto size = data.getSize();
    for (size_t at = 0; at + 4 <= size; ++at)
        if (std::memcmp(bytes + at, "VC2!", 4) == 0)
            if (auto root = readSavedStateRoot(bytes + at, int(size - at)))
                return root;
    if (depth == 0)
        return nullptr;

    // JUCE's base64: the decimal byte count, ".", then the encoded bytes.
    for (size_t at = 0; at < size; ++at)
    {
        // Only the first digit of a run may start a candidate: in "128.", starting at the 2 would
        // read a byte count of 28.
        if (!juce::CharacterFunctions::isDigit(bytes[at]) || (at > 0 && juce::CharacterFunctions::isDigit(bytes[at - 1])))
            continue;
        size_t end = at;
        while (end < size && juce::CharacterFunctions::isDigit(bytes[end]))
            ++end;
        if (end == size || bytes[end] != '.')
            continue;
        while (end < size && isJuceBase64Char(bytes[end]))
            ++end;
        juce::MemoryBlock decoded;
        // The length counts the digits and the dot too; shorter stretches, such as ordinary
        // decimal numbers, are not decoded.
        if (end - at > 16 && decoded.fromBase64Encoding(juce::String(bytes + at, end - at)))
            if (auto root = findPluginStateRoot(decoded, depth - 1))
                return root;
    }
    return nullptr;
}
} // namespace mrvhost
