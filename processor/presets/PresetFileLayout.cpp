/*
 * Finds where the product members, sections and presets of a user presets file lie by walking its
 * text once, front to back, noting offsets instead of building values. One Scanner holds the
 * position, and the scan functions nest as callbacks, from root to product to sections to section
 * to preset, filling a single PresetFileLayout. A callback that returns false ends the whole walk,
 * and the caller then gets nothing rather than a partial layout. The spans are offsets into the
 * text passed in, so they fit that exact text and no edited copy.
 */
#include "PresetFileLayout.h"

#include <ProductConstants.h>

#include <string_view>

namespace
{
// Walks JSON text that is known to parse; every step still checks its bounds
// and reports a surprise as failure, never reading past the text.
class Scanner
{
public:
    explicit Scanner(const std::string& text) : mText(text) {}

    // The next character after white space, '\0' at the end.
    char peek()
    {
        while (mAt < mText.size() && isSpace(mText[mAt]))
            ++mAt;
        return mAt < mText.size() ? mText[mAt] : '\0';
    }

    // A string, quotes included; escaped tells whether it holds a backslash.
    bool string(TextSpan& span, bool& escaped)
    {
        if (peek() != '"')
            return false;
        span.begin = mAt++;
        escaped = false;
        while (mAt < mText.size() && mText[mAt] != '"')
        {
            if (mText[mAt] == '\\')
            {
                escaped = true;
                ++mAt;
            }
            ++mAt;
        }
        if (mAt >= mText.size())
            return false;
        span.end = ++mAt;
        return true;
    }

    // One value of any kind, however deeply nested, without recursion.
    bool skipValue(TextSpan& span)
    {
        const char first = peek();
        span.begin = mAt;
        bool escaped = false;
        if (first == '"')
            return string(span, escaped);
        if (first == '{' || first == '[')
        {
            // One count serves both bracket kinds, since text that parses has them paired:
            // [{"a":1}] takes it through 1, 2, 1, 0. Strings are stepped over whole, so a bracket
            // inside a preset's name does not count.
            size_t depth = 0;
            while (mAt < mText.size())
            {
                const char c = mText[mAt];
                if (c == '"')
                {
                    TextSpan inner;
                    if (!string(inner, escaped))
                        return false;
                    continue;
                }
                ++mAt;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                {
                    span.end = mAt;
                    return true;
                }
            }
            return false;
        }
        // A number, true, false or null runs to the next white space, comma or closing bracket; an
        // empty run is a failure.
        while (mAt < mText.size() && !isSpace(mText[mAt]) && mText[mAt] != ',' && mText[mAt] != ']'
               && mText[mAt] != '}')
            ++mAt;
        span.end = mAt;
        return span.end > span.begin;
    }

    // An object; member(key, its span, escaped) is called with the scanner at
    // the member's value, which it must consume.
    template <class Member>
    bool object(TextSpan& span, Member&& member)
    {
        return container(span, '{', '}', [&] {
            TextSpan key;
            bool escaped = false;
            if (!string(key, escaped) || peek() != ':')
                return false;
            ++mAt;
            // The key without its quotes, viewed in place: "presets" spans 9 characters and gives
            // 7. Escapes are not decoded, which is why callers are told of them and refuse such
            // keys.
            const std::string_view name(mText.data() + key.begin + 1, key.end - key.begin - 2);
            return member(name, key, escaped);
        });
    }

    // An array; element() is called with the scanner at each element.
    template <class Element>
    bool array(TextSpan& span, Element&& element)
    {
        return container(span, '[', ']', element);
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // Entries between the brackets, separated by commas; entry() consumes one.
    template <class Entry>
    bool container(TextSpan& span, char open, char close, Entry&& entry)
    {
        if (peek() != open)
            return false;
        span.begin = mAt++;
        if (peek() == close)
        {
            span.end = ++mAt;
            return true;
        }
        for (;;)
        {
            if (!entry())
                return false;
            const char next = peek();
            if (next != ',' && next != close)
                return false;
            ++mAt;
            if (next == close)
            {
                span.end = mAt;
                return true;
            }
        }
    }

    // Held by reference: the text must outlive the scanner and the key views it hands out.
    const std::string& mText;
    size_t mAt = 0;
};

// A preset: an object with no "channels" and no escaped key.
bool scanPreset(Scanner& scanner, TextSpan& span)
{
    return scanner.object(span, [&](std::string_view key, const TextSpan&, bool escaped) {
        TextSpan value;
        return !escaped && key != "channels" && scanner.skipValue(value);
    });
}

bool scanSection(Scanner& scanner, PresetFileLayout::Section& section)
{
    section.isObject = true;
    bool sawPresets = false;
    TextSpan span;
    return scanner.object(span, [&](std::string_view key, const TextSpan&, bool escaped) {
        if (escaped)
            return false;
        TextSpan value;
        if (key == "section")
        {
            // A repeated member fails the scan, as one span cannot stand for two values.
            if (section.title)
                return false;
            section.title.emplace();
            return scanner.skipValue(*section.title);
        }
        if (key != "presets")
            return scanner.skipValue(value);
        // A flag rather than a test of section.presets, which a null leaves unset: null followed
        // by an array would otherwise pass as a single member.
        if (std::exchange(sawPresets, true))
            return false;
        if (scanner.peek() != '[')
            return scanner.peek() == 'n' && scanner.skipValue(value); // null lists nothing
        section.presets.emplace();
        return scanner.array(*section.presets, [&] {
            // Added before it is scanned so that the span is filled in place; an entry left by a
            // failure goes with the whole layout.
            section.elements.emplace_back();
            return scanPreset(scanner, section.elements.back());
        });
    });
}

bool scanSections(Scanner& scanner, PresetFileLayout& layout, TextSpan& span)
{
    return scanner.array(span, [&] {
        // A null section gets an entry as well, with isObject left false, so that indices here
        // match those of the array in the text.
        layout.sections.emplace_back();
        if (scanner.peek() == 'n')
        {
            TextSpan null;
            return scanner.skipValue(null);
        }
        return scanSection(scanner, layout.sections.back());
    });
}

bool scanProduct(Scanner& scanner, PresetFileLayout& layout)
{
    bool sawSections = false;
    TextSpan span;
    const bool scanned = scanner.object(span, [&](std::string_view key, const TextSpan& keySpan, bool escaped) {
        if (escaped)
            return false;
        PresetFileLayout::Member member{std::string(key), keySpan, {}};
        bool ok = false;
        if (key == "sections")
            ok = !std::exchange(sawSections, true) && scanSections(scanner, layout, member.value);
        else
        {
            if (key == "favorite")
            {
                if (layout.favourite)
                    return false;
                // The index this member gets when it is appended below: with two members already
                // listed, 2.
                layout.favourite = layout.productMembers.size();
            }
            ok = scanner.skipValue(member.value);
        }
        layout.productMembers.push_back(std::move(member));
        return ok;
    });
    return scanned && sawSections;
}
} // namespace

std::optional<PresetFileLayout> scanPresetFileLayout(const std::string& text)
{
    Scanner scanner(text);
    PresetFileLayout layout;
    bool sawProduct = false;
    TextSpan root;
    const bool scanned = scanner.object(root, [&](std::string_view key, const TextSpan&, bool escaped) {
        TextSpan value;
        if (escaped)
            return false;
        if (key != kPluginCode)
            return scanner.skipValue(value);
        return !std::exchange(sawProduct, true) && scanProduct(scanner, layout);
    });
    // The test for no sections must come before front(). A first section that is null, or whose
    // "presets" is null or absent, is refused, while an empty array passes because its span is
    // set.
    if (!scanned || !sawProduct || layout.sections.empty() || !layout.sections.front().presets)
        return std::nullopt;
    return layout;
}
