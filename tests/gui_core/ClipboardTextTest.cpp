// Clipboard text that is not well-formed UTF-8 is refused before the
// framework's string functions trim or search it; well-formed text of any
// script passes unchanged.
#include <ClipboardText.h>
#include <WellFormedUtf8.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Utf8Case
{
    const char* name;
    std::string bytes;
    bool wellFormed;
};

TEST(ClipboardText, RefusesTextThatIsNotWellFormedUtf8)
{
    const Utf8Case cases[] = {
        {"ascii", "https://mervane.example/plinth-wv/3.15.0?bg=3.5", true},
        {"empty", "", true},
        {"two, three and four bytes", "\xc3\xa9 \xe4\xbd\x8e \xf0\x9f\x8e\xb8", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"lead byte at the end", "ab\xc3", false},
        {"truncated three-byte form", "\xe4\xbd", false},
        {"lead followed by a space (the fuzz finding)", "\xed\x20\x63\xed\xc3", false},
        {"stray continuation byte", "a\x80z", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three-byte zero", "\xe0\x80\x80", false},
        {"surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
        {"0xff", "\xff", false},
    };
    for (const Utf8Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isWellFormedUtf8(c.bytes.data(), c.bytes.size()), c.wellFormed);
        const juce::String raw = juce::String::fromUTF8(c.bytes.data(), int(c.bytes.size()));
        const juce::String checked = checkedClipboardText(raw);
        if (c.wellFormed)
            EXPECT_EQ(checked, raw);
        else
            EXPECT_TRUE(checked.isEmpty());
    }
}
} // namespace
