#pragma once
// The window's display languages: the index the preferences, menus and
// drawings share, its stored English name and the code under which the pane
// backgrounds look up their language-dependent drawings. Pure functions, any
// thread.

#include <cstdint>
#include <string>

namespace KelLanguage
{
// 12 (None) means the language follows the system.
enum Language : int32_t
{
    English = 0,
    Korean = 1,
    Japanese = 2,
    Portuguese = 3,
    French = 4,
    Italian = 5,
    Spanish = 6,
    Arabic = 7,
    ChineseSimplified = 8,
    ChineseTraditional = 9,
    Asemic = 10,
    Hebrew = 11,
    None = 12,
};

// The stored and displayed English name ("ChineseSimplified", "None"); empty outside 0 to 12.
std::string getName(Language language);
// "en", "zh-Hans", "zxx", "none"; empty outside 0 to 12.
std::string getCode(Language language);
// The language whose name equals text byte for byte, matched in the stored-text
// order; None when no name matches.
Language fromName(const std::string& text);
} // namespace KelLanguage
