/*
 * Maps a language index to its name and code, and a stored name back to its index.
 */
#include "KelLanguage.h"

#include "ProductConstants.h"

#include <iterator>

namespace KelLanguage
{
std::string getName(Language language)
{
    // The position is the enum value, so a new language must be inserted at the same index in
    // both.
    static constexpr const char* names[] = {"English",    "Korean",  "Japanese", "Portuguese",        "French",
                                            "Italian",    "Spanish", "Arabic",   "ChineseSimplified", "ChineseTraditional",
                                            "Asemic",     "Hebrew",  "None"};
    // The enum can hold any 32-bit value, hence both bounds.
    const int32_t index = language;
    return index >= 0 && index < int32_t(std::size(names)) ? names[index] : "";
}

std::string getCode(Language language) { return languageCode(language); }

Language fromName(const std::string& text)
{
    for (const int32_t index : languageMatchOrder)
        if (getName(Language(index)) == text)
            return Language(index);
    return None;
}
} // namespace KelLanguage
