/*
 * Finds typefaces by family name or by character across up to four font managers and remembers the
 * answers. A name lookup tries the managers in a fixed order, then the default families, then the
 * default manager's own choice; character fallback asks the default manager alone. One mutex
 * guards the managers, the names and both caches. managerOrder and matchTypeface do not lock, so
 * their callers must hold it.
 */
#include "modules/skparagraph/FontCollection.h"

namespace skia::textlayout {
namespace {

// A tuple compares member by member, so it can be part of a cache key.
std::tuple<int, int, int> styleKey(SkFontStyle style) {
    return {style.weight(), style.width(), static_cast<int>(style.slant())};
}

}  // namespace

FontCollection::FontCollection() : fDefaultFamilyNames{SkString("sans-serif")} {}

size_t FontCollection::getFontManagersCount() const {
    std::lock_guard lock(fMutex);
    return managerOrder().size();
}

void FontCollection::setAssetFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard lock(fMutex);
    fAssetFontManager = std::move(fontManager);
    // fFallbacks stays: its answers come from the default manager, which this call leaves alone.
    fTypefaces.clear();
}

void FontCollection::setDynamicFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard lock(fMutex);
    fDynamicFontManager = std::move(fontManager);
    fTypefaces.clear();
}

void FontCollection::setTestFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard lock(fMutex);
    fTestFontManager = std::move(fontManager);
    fTypefaces.clear();
}

void FontCollection::setDefaultFontManager(sk_sp<SkFontMgr> fontManager) {
    std::lock_guard lock(fMutex);
    fDefaultFontManager = std::move(fontManager);
    fTypefaces.clear();
    // The cached fallbacks were found by the manager being replaced.
    fFallbacks.clear();
}

void FontCollection::setDefaultFontManager(sk_sp<SkFontMgr> fontManager, const char defaultFamilyName[]) {
    setDefaultFontManager(std::move(fontManager),
                          std::vector<SkString>{SkString(defaultFamilyName ? defaultFamilyName : "sans-serif")});
}

void FontCollection::setDefaultFontManager(sk_sp<SkFontMgr> fontManager,
                                           const std::vector<SkString>& defaultFamilyNames) {
    // This overload locks and unlocks the mutex itself, so the lock below has to come after it.
    setDefaultFontManager(std::move(fontManager));
    std::lock_guard lock(fMutex);
    fDefaultFamilyNames = defaultFamilyNames;
}

sk_sp<SkFontMgr> FontCollection::getFallbackManager() const {
    std::lock_guard lock(fMutex);
    return fDefaultFontManager;
}

// Highest priority first. Unset managers are left out, so callers can use the entries without a
// null check.
std::vector<sk_sp<SkFontMgr>> FontCollection::managerOrder() const {
    std::vector<sk_sp<SkFontMgr>> order;
    for (const auto& manager : {fDynamicFontManager, fAssetFontManager, fTestFontManager, fDefaultFontManager}) {
        if (manager) {
            order.push_back(manager);
        }
    }
    return order;
}

// The first manager with a match wins: a family known to both the dynamic and the asset manager
// comes from the dynamic one.
sk_sp<SkTypeface> FontCollection::matchTypeface(const std::string& family, SkFontStyle style) const {
    for (const auto& manager : managerOrder()) {
        if (auto face = manager->matchFamilyStyle(family.c_str(), style)) {
            return face;
        }
    }
    return nullptr;
}

// Gives one face per name that matches, in the order asked; names without a match are skipped, so
// {A, B} with B alone installed gives one face.
std::vector<sk_sp<SkTypeface>> FontCollection::findTypefaces(const std::vector<SkString>& familyNames,
                                                             SkFontStyle fontStyle) {
    std::vector<std::string> names;
    names.reserve(familyNames.size());
    for (const auto& name : familyNames) {
        names.emplace_back(name.c_str());
    }
    std::lock_guard lock(fMutex);
    auto key = std::make_pair(names, styleKey(fontStyle));
    if (auto found = fTypefaces.find(key); found != fTypefaces.end()) {
        return found->second;
    }
    std::vector<sk_sp<SkTypeface>> faces;
    for (const auto& name : names) {
        if (auto face = matchTypeface(name, fontStyle)) {
            faces.push_back(std::move(face));
        }
    }
    // The loop ends at the first default family that gives a face, since faces is then no longer
    // empty.
    for (size_t i = 0; faces.empty() && i < fDefaultFamilyNames.size(); ++i) {
        if (auto face = matchTypeface(fDefaultFamilyNames[i].c_str(), fontStyle)) {
            faces.push_back(std::move(face));
        }
    }
    if (faces.empty() && fDefaultFontManager) {
        if (auto face = fDefaultFontManager->legacyMakeTypeface(nullptr, fontStyle)) {
            faces.push_back(std::move(face));
        }
    }
    // An empty list is stored too, so a failed search is not repeated until the cache is cleared.
    fTypefaces.emplace(std::move(key), faces);
    return faces;
}

sk_sp<SkTypeface> FontCollection::defaultFallback(SkUnichar unicode, SkFontStyle fontStyle, const SkString& locale) {
    std::lock_guard lock(fMutex);
    // Tested before the cache, so switching fallback off also hides faces found earlier.
    if (!fEnableFontFallback || !fDefaultFontManager) {
        return nullptr;
    }
    auto key = std::make_tuple(unicode, styleKey(fontStyle), std::string(locale.c_str()));
    if (auto found = fFallbacks.find(key); found != fFallbacks.end()) {
        return found->second;
    }
    const char* languages[] = {locale.c_str()};
    // An empty locale passes a count of 0, which asks for no language in particular.
    const int languageCount = locale.size() > 0 ? 1 : 0;
    auto face = fDefaultFontManager->matchFamilyStyleCharacter(nullptr, fontStyle, languages, languageCount, unicode);
    // A null face is remembered as well: a character that no font has is looked up once per style
    // and locale.
    fFallbacks.emplace(std::move(key), face);
    return face;
}

// Depends on no character, is not cached, and ignores the fallback switch.
sk_sp<SkTypeface> FontCollection::defaultFallback() {
    std::lock_guard lock(fMutex);
    if (!fDefaultFontManager) {
        return nullptr;
    }
    for (const auto& name : fDefaultFamilyNames) {
        if (auto face = fDefaultFontManager->matchFamilyStyle(name.c_str(), SkFontStyle())) {
            return face;
        }
    }
    return fDefaultFontManager->legacyMakeTypeface(nullptr, SkFontStyle());
}

void FontCollection::disableFontFallback() {
    std::lock_guard lock(fMutex);
    fEnableFontFallback = false;
}

void FontCollection::enableFontFallback() {
    std::lock_guard lock(fMutex);
    fEnableFontFallback = true;
}

bool FontCollection::fontFallbackEnabled() const {
    std::lock_guard lock(fMutex);
    return fEnableFontFallback;
}

void FontCollection::clearCaches() {
    std::lock_guard lock(fMutex);
    fTypefaces.clear();
    fFallbacks.clear();
}

}  // namespace skia::textlayout
