/*
 * Keeps typefaces grouped by family name and answers font manager queries from that list.
 * Registration adds a face to the family of that name, or starts a new one, under the mutex that
 * the queries also take. A family query hands out a style set with its own list of the faces, so
 * the set stays usable after the lock is released and more faces are registered.
 */
#include "modules/skparagraph/TypefaceFontProvider.h"

#include "core/SkData.h"

#include <strings.h>

namespace skia::textlayout {
namespace {

// The faces registered under one family name, matched by the CSS rules.
class RegisteredStyleSet final : public SkFontStyleSet {
public:
    RegisteredStyleSet(std::string family, std::vector<sk_sp<SkTypeface>> faces)
        : fFamily(std::move(family)), fFaces(std::move(faces)) {}

    int count() override { return static_cast<int>(fFaces.size()); }

    void getStyle(int index, SkFontStyle* style, SkString* name) override {
        // An index out of range leaves both outputs as they were.
        if (index < 0 || index >= count()) {
            return;
        }
        if (style) *style = fFaces[index]->fontStyle();
        if (name) *name = SkString(fFamily.c_str());
    }

    sk_sp<SkTypeface> createTypeface(int index) override {
        return index >= 0 && index < count() ? fFaces[index] : nullptr;
    }

    sk_sp<SkTypeface> matchStyle(const SkFontStyle& pattern) override { return matchStyleCSS3(pattern); }

private:
    std::string fFamily;
    std::vector<sk_sp<SkTypeface>> fFaces;
};

}  // namespace

size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface) {
    if (!typeface) {
        // Locks just for the null case: the overload called below takes the mutex itself, so it
        // must not be held there.
        std::lock_guard lock(fMutex);
        return fFamilies.size();
    }
    SkString name;
    typeface->getFamilyName(&name);
    return registerTypeface(std::move(typeface), name);
}

// Returns the number of families, not of faces, so adding a second face to a known family leaves
// the result unchanged. A null face adds nothing.
size_t TypefaceFontProvider::registerTypeface(sk_sp<SkTypeface> typeface, const SkString& alias) {
    std::lock_guard lock(fMutex);
    if (!typeface) {
        return fFamilies.size();
    }
    for (auto& family : fFamilies) {
        // Case is ignored, so "Inter" and "inter" share one family, which keeps the spelling
        // registered first.
        if (strcasecmp(family.name.c_str(), alias.c_str()) == 0) {
            family.faces.push_back(std::move(typeface));
            return fFamilies.size();
        }
    }
    fFamilies.push_back({alias.c_str(), {std::move(typeface)}});
    return fFamilies.size();
}

// Call with fMutex held and use the result before releasing it: the pointer leads into fFamilies,
// which a registration may change.
const TypefaceFontProvider::Family* TypefaceFontProvider::find(const char familyName[]) const {
    if (familyName == nullptr) {
        return nullptr;
    }
    for (const auto& family : fFamilies) {
        if (strcasecmp(family.name.c_str(), familyName) == 0) {
            return &family;
        }
    }
    return nullptr;
}

// Copies the name and the face references, so the set needs no lock later; the call itself does,
// since it reads a family in the list.
sk_sp<SkFontStyleSet> TypefaceFontProvider::styleSet(const Family& family) const {
    return sk_make_sp<RegisteredStyleSet>(family.name, family.faces);
}

int TypefaceFontProvider::onCountFamilies() const {
    std::lock_guard lock(fMutex);
    return static_cast<int>(fFamilies.size());
}

void TypefaceFontProvider::onGetFamilyName(int index, SkString* familyName) const {
    std::lock_guard lock(fMutex);
    if (familyName && index >= 0 && index < static_cast<int>(fFamilies.size())) {
        *familyName = SkString(fFamilies[index].name.c_str());
    }
}

sk_sp<SkFontStyleSet> TypefaceFontProvider::onCreateStyleSet(int index) const {
    std::lock_guard lock(fMutex);
    if (index < 0 || index >= static_cast<int>(fFamilies.size())) {
        return SkFontStyleSet::CreateEmpty();
    }
    return styleSet(fFamilies[index]);
}

sk_sp<SkFontStyleSet> TypefaceFontProvider::onMatchFamily(const char familyName[]) const {
    std::lock_guard lock(fMutex);
    const Family* family = find(familyName);
    // An unknown or null name gives an empty set, not null, so the caller can query the result
    // directly.
    return family ? styleSet(*family) : SkFontStyleSet::CreateEmpty();
}

sk_sp<SkTypeface> TypefaceFontProvider::onMatchFamilyStyle(const char familyName[],
                                                           const SkFontStyle& style) const {
    std::lock_guard lock(fMutex);
    const Family* family = find(familyName);
    // Here an unknown family gives null, which onMatchFamilyStyleCharacter tests for.
    return family ? styleSet(*family)->matchStyle(style) : nullptr;
}

sk_sp<SkTypeface> TypefaceFontProvider::onMatchFamilyStyleCharacter(const char familyName[],
                                                                    const SkFontStyle& style, const char*[],
                                                                    int, SkUnichar character) const {
    // Takes no lock of its own because onMatchFamilyStyle does. Only the face that best fits the
    // style is tried: if it maps the character to glyph 0, the missing glyph, the answer is null
    // even if another face of the family has it. The language tags are ignored.
    sk_sp<SkTypeface> face = onMatchFamilyStyle(familyName, style);
    return face && face->unicharToGlyph(character) != 0 ? face : nullptr;
}

// This provider serves registered faces and builds none, so the data and file makers both return
// null.
sk_sp<SkTypeface> TypefaceFontProvider::onMakeFromData(sk_sp<SkData>, int) const { return nullptr; }

sk_sp<SkTypeface> TypefaceFontProvider::onMakeFromFile(const char[], int) const { return nullptr; }

sk_sp<SkTypeface> TypefaceFontProvider::onLegacyMakeTypeface(const char familyName[], SkFontStyle style) const {
    return onMatchFamilyStyle(familyName, style);
}

}  // namespace skia::textlayout
