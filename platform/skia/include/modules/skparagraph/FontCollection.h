// Where a paragraph's fonts come from: font managers asked in a fixed order
// (dynamic, asset, test, then the default manager), a cache of the typefaces
// found per family list and style, and per-character fallback through the
// default manager when fallback is on (the default). Shared by paragraphs
// through sk_sp; every method may be called from any thread (the caches are
// locked). Set the managers before building paragraphs with it.
#pragma once

#include "core/SkFontMgr.h"
#include "core/SkFontStyle.h"
#include "core/SkRefCnt.h"
#include "core/SkString.h"
#include "core/SkTypeface.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace skia::textlayout {

class FontCollection : public SkRefCnt {
public:
    FontCollection();

    size_t getFontManagersCount() const;
    void setAssetFontManager(sk_sp<SkFontMgr> fontManager);
    void setDynamicFontManager(sk_sp<SkFontMgr> fontManager);
    void setTestFontManager(sk_sp<SkFontMgr> fontManager);
    // Also the fallback manager. The family names (default "sans-serif") are
    // used when none of a style's families is found.
    void setDefaultFontManager(sk_sp<SkFontMgr> fontManager);
    void setDefaultFontManager(sk_sp<SkFontMgr> fontManager, const char defaultFamilyName[]);
    void setDefaultFontManager(sk_sp<SkFontMgr> fontManager, const std::vector<SkString>& defaultFamilyNames);
    sk_sp<SkFontMgr> getFallbackManager() const;

    // The faces of the families that some manager knows, in the families'
    // order, each the closest to fontStyle; else the default families' face;
    // else any face the default manager has. Empty only when no manager has
    // any font.
    std::vector<sk_sp<SkTypeface>> findTypefaces(const std::vector<SkString>& familyNames, SkFontStyle fontStyle);

    // A face with a glyph for unicode from the default manager, preferring
    // locale's fonts (a BCP 47 tag, may be empty); null when fallback is off
    // or no face has it.
    sk_sp<SkTypeface> defaultFallback(SkUnichar unicode, SkFontStyle fontStyle, const SkString& locale);
    // The default family's face.
    sk_sp<SkTypeface> defaultFallback();

    void disableFontFallback();
    void enableFontFallback();
    bool fontFallbackEnabled() const;

    void clearCaches();

private:
    std::vector<sk_sp<SkFontMgr>> managerOrder() const;
    sk_sp<SkTypeface> matchTypeface(const std::string& family, SkFontStyle style) const;

    mutable std::mutex fMutex;
    sk_sp<SkFontMgr> fDynamicFontManager;
    sk_sp<SkFontMgr> fAssetFontManager;
    sk_sp<SkFontMgr> fTestFontManager;
    sk_sp<SkFontMgr> fDefaultFontManager;
    std::vector<SkString> fDefaultFamilyNames;
    bool fEnableFontFallback = true;

    using StyleKey = std::tuple<int, int, int>;
    std::map<std::pair<std::vector<std::string>, StyleKey>, std::vector<sk_sp<SkTypeface>>> fTypefaces;
    std::map<std::tuple<SkUnichar, StyleKey, std::string>, sk_sp<SkTypeface>> fFallbacks;
};

}  // namespace skia::textlayout
