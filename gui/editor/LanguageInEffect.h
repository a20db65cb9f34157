#pragma once
// The one rule that turns the Language preference and the processor's
// language tag into the language the window shows. Pure; any thread. The
// editor's getLanguageInEffect calls it with its preference value and tag.

#include <string>

// Preference 12 (None) follows the tag's two-letter prefix ("ja-JP" gives
// Japanese, every "zh…" Chinese Simplified); a language the window does not
// offer, an unknown tag and an index out of range give 0 (English).
int languageInEffect(int languagePreference, const std::string& processorLanguageTag);
