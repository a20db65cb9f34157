/*
 * Gives font managers a public face: the public calls tidy their arguments and pass them to the
 * protected "on" hooks that a concrete manager overrides. Style set lookups turn a null answer
 * into an empty set, while typeface lookups may return null. The CSS3 matcher works for any style
 * set, as it needs just count(), getStyle() and createTypeface(). The empty set and empty manager
 * serve callers that need an object but have no fonts.
 */
#include "core/SkFontMgr.h"

#include <cstdlib>
#include <limits>

#include "core/SkData.h"
#include "core/SkString.h"

namespace {

// Has no styles, so getStyle() leaves its outputs untouched.
class EmptyStyleSet final : public SkFontStyleSet {
public:
    int count() override { return 0; }
    void getStyle(int, SkFontStyle*, SkString*) override {}
    sk_sp<SkTypeface> createTypeface(int) override { return nullptr; }
    sk_sp<SkTypeface> matchStyle(const SkFontStyle&) override { return nullptr; }
};

// Matches nothing by name, style or character. It does not override the data and file hooks, so it
// can still load a typeface through the base class.
class EmptyFontMgr final : public SkFontMgr {
protected:
    int onCountFamilies() const override { return 0; }
    void onGetFamilyName(int, SkString*) const override {}
    sk_sp<SkFontStyleSet> onCreateStyleSet(int) const override { return nullptr; }
    sk_sp<SkFontStyleSet> onMatchFamily(const char[]) const override { return nullptr; }
    sk_sp<SkTypeface> onMatchFamilyStyle(const char[], const SkFontStyle&) const override { return nullptr; }
    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char[], const SkFontStyle&, const char*[], int,
                                                  SkUnichar) const override {
        return nullptr;
    }
    sk_sp<SkTypeface> onLegacyMakeTypeface(const char[], SkFontStyle) const override { return nullptr; }
};

}  // namespace

sk_sp<SkFontStyleSet> SkFontStyleSet::CreateEmpty() { return sk_make_sp<EmptyStyleSet>(); }

// Scores every style and creates the best. The score packs three ranks into one number: width from
// bit 24 up, slant from bit 16, weight below that. Weight reaches at most 1000 and slant 3, so
// neither can spill into the rank above, and a better width beats any slant or weight.
sk_sp<SkTypeface> SkFontStyleSet::matchStyleCSS3(const SkFontStyle& pattern) {
    const int n = count();
    if (n <= 0) return nullptr;
    int best = -1;
    long bestScore = -1;
    for (int i = 0; i < n; ++i) {
        SkFontStyle style;
        getStyle(i, &style, nullptr);
        long score = 0;
        // Width first: narrower when asking for condensed, wider otherwise.
        const int wantWidth = pattern.width(), width = style.width();
        if (width == wantWidth) {
            score += 10 << 24;
        } else if (wantWidth <= SkFontStyle::kNormal_Width) {
            // Normal width takes this branch too. Asking for width 3, a style of width 2 scores 10
            // - 3 + 2 = 9 and one of width 4 scores 10 - 4 = 6, so the narrower style wins though
            // both are one step away.
            score += (width < wantWidth ? 10 - wantWidth + width : 10 - width) << 24;
        } else {
            score += (width > wantWidth ? 10 + wantWidth - width : width) << 24;
        }
        // Then slant: italic and oblique stand in for each other before upright.
        static constexpr int kSlantScore[3][3] = {{3, 1, 2}, {1, 3, 2}, {1, 2, 3}};
        // Rows are the wanted slant and columns the style's, in the enum's order of upright,
        // italic, oblique. The table depends on that order.
        score += long(kSlantScore[pattern.slant()][style.slant()]) << 16;
        // Then weight, by CSS's rules around 400 and 500.
        const int want = pattern.weight(), weight = style.weight();
        int weightScore;
        if (weight == want) {
            weightScore = 1000;
        } else if (want < 400) {
            weightScore = weight < want ? 1000 - (want - weight) : 500 - (weight - want) / 2;
        } else if (want <= 500) {
            // For 400, a style of 500 scores 900, one of 300 scores 450 and one of 600 scores 200.
            // The divisions keep the less wanted sides below the preferred one.
            if (weight >= want && weight <= 500) weightScore = 1000 - (weight - want);
            else if (weight < want) weightScore = 500 - (want - weight) / 2;
            else weightScore = 250 - (weight - want) / 4;
        } else {
            weightScore = weight > want ? 1000 - (weight - want) : 500 - (want - weight) / 2;
        }
        score += weightScore;
        // Strictly greater, so the earliest of equal styles wins. Scores are not negative, so the
        // first style beats the starting -1 and best is a valid index after the loop.
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    return createTypeface(best);
}

int SkFontMgr::countFamilies() const { return onCountFamilies(); }

void SkFontMgr::getFamilyName(int index, SkString* familyName) const {
    // A null name is ignored here, so the hook can write to it unchecked.
    if (familyName) onGetFamilyName(index, familyName);
}

sk_sp<SkFontStyleSet> SkFontMgr::createStyleSet(int index) const {
    sk_sp<SkFontStyleSet> set = onCreateStyleSet(index);
    // Callers can use the result without a null check, even if the hook knows no such family.
    return set ? set : SkFontStyleSet::CreateEmpty();
}

sk_sp<SkFontStyleSet> SkFontMgr::matchFamily(const char familyName[]) const {
    sk_sp<SkFontStyleSet> set = onMatchFamily(familyName);
    return set ? set : SkFontStyleSet::CreateEmpty();
}

sk_sp<SkTypeface> SkFontMgr::matchFamilyStyle(const char familyName[], const SkFontStyle& style) const {
    return onMatchFamilyStyle(familyName, style);
}

sk_sp<SkTypeface> SkFontMgr::matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                       const char* bcp47[], int bcp47Count,
                                                       SkUnichar character) const {
    if (character < 0 || character > 0x10FFFF) return nullptr;
    // After these adjustments the hook gets a count of zero or more, and a null language list
    // comes with a count of 0.
    if (!bcp47) bcp47Count = 0;
    return onMatchFamilyStyleCharacter(familyName, style, bcp47, bcp47Count < 0 ? 0 : bcp47Count, character);
}

sk_sp<SkTypeface> SkFontMgr::makeFromData(sk_sp<SkData> data, int ttcIndex) const {
    return data ? onMakeFromData(std::move(data), ttcIndex) : nullptr;
}

sk_sp<SkTypeface> SkFontMgr::makeFromFile(const char path[], int ttcIndex) const {
    return path ? onMakeFromFile(path, ttcIndex) : nullptr;
}

sk_sp<SkTypeface> SkFontMgr::legacyMakeTypeface(const char familyName[], SkFontStyle style) const {
    return onLegacyMakeTypeface(familyName, style);
}

sk_sp<SkTypeface> SkFontMgr::onMakeFromData(sk_sp<SkData> data, int ttcIndex) const {
    return SkTypeface::MakeFromData(std::move(data), ttcIndex);
}

sk_sp<SkTypeface> SkFontMgr::onMakeFromFile(const char path[], int ttcIndex) const {
    return SkTypeface::MakeFromFile(path, ttcIndex);
}

sk_sp<SkTypeface> SkFontMgr::onLegacyMakeTypeface(const char familyName[], SkFontStyle style) const {
    // A named family that has no match is retried with a null name, which leaves the choice of
    // family to the manager. If the name was null to begin with, the first call was already that
    // request.
    if (sk_sp<SkTypeface> face = onMatchFamilyStyle(familyName, style)) return face;
    return familyName ? onMatchFamilyStyle(nullptr, style) : nullptr;
}

sk_sp<SkFontMgr> SkFontMgr::RefEmpty() {
    // Created on first use, which C++ makes thread-safe, and shared by all callers. The static
    // reference keeps it alive between uses.
    static const sk_sp<SkFontMgr> empty = sk_make_sp<EmptyFontMgr>();
    return empty;
}
