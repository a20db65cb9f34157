#include "SavedStateBlock.h"

#include <WellFormedUtf8.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
constexpr int kHeaderBytes = 8; // magic number, then the text length

// The framework's XML reader never returns from element content holding a
// processing instruction followed by text ("<a><?p?>t</a>"): it skips the
// instruction, meets text, steps back before the instruction and starts over.
// Instructions belong before the root element (the declaration); a text with
// one after the root's start is refused.
bool hasInstructionAfterRootStart(const char* text, size_t size)
{
    const std::string_view view(text, strnlen(text, size)); // the reader stops at a zero byte
    size_t rootStart = 0;
    while ((rootStart = view.find('<', rootStart)) != std::string_view::npos
           && rootStart + 1 < view.size() && (view[rootStart + 1] == '?' || view[rootStart + 1] == '!'))
        ++rootStart;
    return rootStart != std::string_view::npos && view.find("<?", rootStart) != std::string_view::npos;
}

// A hexadecimal character reference ("&#x41;") that runs into the end of the
// text: the framework's XML reader steps over the character that stopped it,
// here the terminating zero, and reads on past the end.
bool hasReferenceRunningToTheEnd(const char* text, size_t size)
{
    const std::string_view view(text, strnlen(text, size));
    for (size_t at = view.find("&#"); at != std::string_view::npos; at = view.find("&#", at + 2))
    {
        size_t next = at + 2;
        if (next >= view.size() || (view[next] != 'x' && view[next] != 'X'))
            continue;
        // Up to 8 digits are read; a ninth, like any other character, stops it safely.
        const size_t digitsEnd = std::min(view.size(), next + 1 + 8);
        for (++next; next < digitsEnd && std::isxdigit(static_cast<unsigned char>(view[next])) != 0;)
            ++next;
        if (next >= view.size())
            return true;
    }
    return false;
}

// A document type declaration: the framework's reader expands its entities as
// text of their own, which no check above sees. Saved blocks never have one.
bool hasDocumentType(const char* text, size_t size)
{
    return std::string_view(text, strnlen(text, size)).find("<!DOCTYPE") != std::string_view::npos;
}

// Text between child elements: nothing reads it, and the framework's
// single-line writer, used for every saved block, dereferences a null line end
// for an element with children that follows text. The state keeps its elements.
void removeTextRecursively(juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextRecursively(*child);
}

// Whether the text opens with a decimal number after white space and a sign,
// as the framework's reader takes one ("nan" and "inf" do not).
bool beginsWithNumber(const juce::String& text)
{
    auto at = text.getCharPointer().findEndOfWhitespace();
    if (*at == '-' || *at == '+')
        ++at;
    if (*at == '.')
        ++at;
    return juce::CharacterFunctions::isDigit(*at);
}
} // namespace

void writeSavedStateBlock(juce::MemoryBlock& destination, const juce::XmlElement& pluginState,
                          const std::vector<SavedParameter>& parameters)
{
    juce::XmlElement root(kSavedStateTag);
    root.addChildElement(new juce::XmlElement(pluginState));
    for (const auto& parameter : parameters)
        root.setAttribute("_" + parameter.id, double(parameter.normalised));
    juce::AudioProcessor::copyXmlToBinary(root, destination);
}

std::unique_ptr<juce::XmlElement> readSavedStateRoot(const void* data, int size)
{
    if (data == nullptr || size <= kHeaderBytes)
        return nullptr;

    // The framework decodes the text as a run of characters, not of bytes, so
    // a text without a zero byte and with multi-byte sequences could be read
    // past its end. It reads a copy of the header and the declared text that
    // ends in a zero byte.
    const auto length = int(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (length <= 0)
        return nullptr;
    const int textBytes = std::min(size - kHeaderBytes, length);
    juce::HeapBlock<char> copy(size_t(kHeaderBytes + textBytes + 1), true);
    std::memcpy(copy.get(), data, size_t(kHeaderBytes + textBytes));
    // The zero byte alone does not stop it: stepping over a malformed
    // multi-byte sequence skips its declared length, zero byte or not.
    // Text that is not UTF-8 is not XML either.
    const char* text = copy.get() + kHeaderBytes;
    if (!isWellFormedUtf8(text, size_t(textBytes)) || hasInstructionAfterRootStart(text, size_t(textBytes))
        || hasReferenceRunningToTheEnd(text, size_t(textBytes)) || hasDocumentType(text, size_t(textBytes)))
        return nullptr;

    auto root = juce::AudioProcessor::getXmlFromBinary(copy.get(), kHeaderBytes + textBytes);
    if (root == nullptr || !root->hasTagName(kSavedStateTag))
        return nullptr;
    return root;
}

std::unique_ptr<juce::XmlElement> restoredPluginState(const juce::XmlElement& root)
{
    const auto* child = root.getChildByName(kPluginStateTag);
    if (child == nullptr)
        return nullptr;
    auto state = std::make_unique<juce::XmlElement>(*child);
    removeTextRecursively(*state);
    if (state->getStringAttribute("InstantiationVersion").isEmpty())
        state->setAttribute("InstantiationVersion", kLegacyInstantiationVersion);
    return state;
}

float restoredParameterValue(const juce::XmlElement& root, const juce::String& id, float current, float fallback)
{
    const auto name = "_" + id;
    if (!root.hasAttribute(name))
        return current;
    const auto text = root.getStringAttribute(name);
    const double value = text.getDoubleValue();
    if (!beginsWithNumber(text) || !std::isfinite(value))
        return fallback;
    return float(std::clamp(value, 0.0, 1.0));
}
