#include "LanguageInEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(LanguageInEffect, PreferenceAndTagResolution)
{
    struct Case
    {
        int preference;
        std::string tag;
        int expected;
    };
    const std::vector<Case> cases{
        // A forced language the window offers wins over any tag.
        {0, "ja-JP", 0},
        {9, "en", 9},
        {9, "ko", 9},
        {6, "zh-CN", 6},
        {8, "", 8},
        // Forced languages the window does not offer, and indices out of range.
        {10, "ja", 0},
        {11, "he-IL", 0},
        {13, "ja", 0},
        {-1, "ja", 0},
        {1000, "fr", 0},
        // None follows the tag's two-letter prefix.
        {12, "en", 0},
        {12, "ko-KR", 1},
        {12, "ja-JP", 2},
        {12, "ja", 2},
        {12, "pt-BR", 3},
        {12, "fr", 4},
        {12, "it-IT", 5},
        {12, "es-419", 6},
        {12, "ar", 7},
        {12, "zh-CN", 8},
        {12, "zh-CHS", 8},
        {12, "zh-TW", 8},
        {12, "zh-Hant", 8},
        {12, "he", 0},
        {12, "EN", 0},
        {12, "JA-JP", 0},
        {12, "j", 0},
        {12, "", 0},
        {12, "de-DE", 0},
        {12, "xja", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(languageInEffect(c.preference, c.tag), c.expected) << c.preference << " \"" << c.tag << "\"";
}
