/*
 * Settles the window's language in two steps. An explicit preference is taken as it stands, while
 * None is replaced by what the processor's tag maps to. The outcome of either is then checked
 * against the offered list, with English as the fallback.
 */
#include "LanguageInEffect.h"

#include "KelLanguage.h"
#include "ProductConstants.h"

#include <algorithm>
#include <utility>

namespace
{
// Tested in this order; Hebrew is recognised here but not offered, so it ends in English.
constexpr std::pair<const char*, int> tagPrefixes[] = {
    {"en", KelLanguage::English}, {"ko", KelLanguage::Korean},  {"ja", KelLanguage::Japanese},
    {"pt", KelLanguage::Portuguese}, {"fr", KelLanguage::French}, {"it", KelLanguage::Italian},
    {"es", KelLanguage::Spanish}, {"ar", KelLanguage::Arabic},  {"he", KelLanguage::Hebrew},
    {"zh", KelLanguage::ChineseSimplified},
};

int languageOfTag(const std::string& tag)
{
    if (tag.size() < 2)
        return KelLanguage::English;
    // The comparison is case-sensitive and sees two characters only, so "pt-BR" gives Portuguese,
    // while "JA" matches no entry and gives English.
    for (const auto& [prefix, language] : tagPrefixes)
        if (tag.compare(0, 2, prefix) == 0)
            return language;
    return KelLanguage::English;
}
} // namespace

int languageInEffect(int languagePreference, const std::string& processorLanguageTag)
{
    const int language =
        languagePreference == KelLanguage::None ? languageOfTag(processorLanguageTag) : languagePreference;
    const bool offered = std::find(availableLanguages.begin(), availableLanguages.end(), language) != availableLanguages.end();
    return offered ? language : KelLanguage::English;
}
