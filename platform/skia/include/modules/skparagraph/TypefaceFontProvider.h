// A font manager over typefaces the program registers itself (embedded or
// installed font files), found by family name. Register everything before the
// provider is given to a FontCollection; after that it is read from any
// thread (registration and lookup are locked all the same).
#pragma once

#include "core/SkFontMgr.h"
#include "core/SkRefCnt.h"
#include "core/SkString.h"
#include "core/SkTypeface.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace skia::textlayout {

class TypefaceFontProvider : public SkFontMgr {
public:
    // Under the typeface's own family name; returns the number of families.
    // A null typeface registers nothing.
    size_t registerTypeface(sk_sp<SkTypeface> typeface);
    // Under the given family name (matched without regard to ASCII case).
    size_t registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias);

protected:
    int onCountFamilies() const override;
    void onGetFamilyName(int index, SkString* familyName) const override;
    sk_sp<SkFontStyleSet> onCreateStyleSet(int index) const override;
    sk_sp<SkFontStyleSet> onMatchFamily(const char familyName[]) const override;
    sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const override;
    // Only the family asked for is searched; a provider does no fallback.
    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                  const char* bcp47[], int bcp47Count,
                                                  SkUnichar character) const override;
    // A provider makes no typefaces of its own.
    sk_sp<SkTypeface> onMakeFromData(sk_sp<SkData> data, int ttcIndex) const override;
    sk_sp<SkTypeface> onMakeFromFile(const char path[], int ttcIndex) const override;
    sk_sp<SkTypeface> onLegacyMakeTypeface(const char familyName[], SkFontStyle style) const override;

private:
    struct Family {
        std::string name;  // as registered
        std::vector<sk_sp<SkTypeface>> faces;
    };
    const Family* find(const char familyName[]) const;
    sk_sp<SkFontStyleSet> styleSet(const Family& family) const;

    mutable std::mutex fMutex;
    std::vector<Family> fFamilies;  // in registration order
};

}  // namespace skia::textlayout
