// SkFontMgr::RefDefault: the system's fonts as fontconfig sees them.
// fontconfig calls are serialised by one mutex; typefaces are cached by file
// and face so one font file is read once per process.
#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

#include "core/SkFontMgr.h"
#include "core/SkString.h"
#include "text/TypefaceImpl.h"

namespace {

// Weights move from the OpenType scale to fontconfig's own: 400 becomes 80 (FC_WEIGHT_REGULAR) and
// 700 becomes 200 (FC_WEIGHT_BOLD).
int fcWeight(int weight) { return FcWeightFromOpenType(weight); }

// Width classes 1 to 9 index the table, narrowest first. Anything outside is clamped, so 0 reads
// as ultra-condensed and 12 as ultra-expanded. styleOf searches the same table backwards and
// relies on its values rising.
int fcWidth(int width) {
    static constexpr int kWidths[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                      FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                      FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
    return kWidths[std::clamp(width, 1, 9) - 1];
}

int fcSlant(SkFontStyle::Slant slant) {
    return slant == SkFontStyle::kItalic_Slant    ? FC_SLANT_ITALIC
           : slant == SkFontStyle::kOblique_Slant ? FC_SLANT_OBLIQUE
                                                  : FC_SLANT_ROMAN;
}

// The way back from a fontconfig pattern to a Skia style. A property that is missing or is not a
// plain number leaves its variable untouched, so a bare pattern reads as regular, normal width,
// upright.
SkFontStyle styleOf(FcPattern* pattern) {
    int weight = FC_WEIGHT_REGULAR, width = FC_WIDTH_NORMAL, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(pattern, FC_WIDTH, 0, &width);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    int skWidth = SkFontStyle::kNormal_Width;
    // Keeps the widest class that does not exceed the pattern's width: 87 gives class 4
    // (semi-condensed), and 90, which lies between two classes, also gives 4. Below 50 no class
    // fits and the normal width stays.
    for (int w = 1; w <= 9; ++w)
        if (fcWidth(w) <= width) skWidth = w;
    return {FcWeightToOpenType(weight), skWidth,
            slant == FC_SLANT_ITALIC    ? SkFontStyle::kItalic_Slant
            : slant == FC_SLANT_OBLIQUE ? SkFontStyle::kOblique_Slant
                                        : SkFontStyle::kUpright_Slant};
}

// A tag such as "de" or "zh-Hant", not a placeholder like "C" or "und".
bool isLanguageTag(const char* language) {
    // Both leading characters must be letters, so "C.UTF-8" fails at its dot. The casts keep bytes
    // above 0x7F from reaching isalpha as negative values, which would be undefined.
    if (!language || std::strlen(language) < 2 || !std::isalpha(uint8_t(language[0])) ||
        !std::isalpha(uint8_t(language[1])))
        return false;
    // These two start with two letters and pass the test above, so they have to be ruled out by
    // name.
    return std::strcmp(language, "und") != 0 && std::strcmp(language, "POSIX") != 0;
}

// Without a language, the character's script says which languages' faces
// to prefer, so Japanese and Chinese do not fall back to a Korean face
// merely because it also has ideographs.
const char* languageOfScript(SkUnichar c) {
    // An ideograph alone does not tell Chinese from Japanese. Han goes with the kana here, so
    // U+4E00 without a language looks for Japanese faces first.
    switch (hb_unicode_script(hb_unicode_funcs_get_default(), hb_codepoint_t(c))) {
        case HB_SCRIPT_HAN:
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return "ja";
        case HB_SCRIPT_BOPOMOFO: return "zh-tw";
        case HB_SCRIPT_HANGUL: return "ko";
        // Empty means no preference: the caller then adds no language to its request.
        default: return "";
    }
}

// Names that fontconfig resolves through its rules and not through a font that carries them.
// onMatchFamilyStyle accepts whatever face answers for one of these, while another name must
// appear on the face itself.
bool isGenericFamily(const char* name) {
    static constexpr const char* kGeneric[] = {"sans-serif", "sans", "serif", "monospace", "mono",
                                               "system-ui",  "cursive", "fantasy", "emoji"};
    for (const char* g : kGeneric)
        if (strcasecmp(name, g) == 0) return true;
    return false;
}

// A pattern can carry several family names, for example translated ones, so the values are tried
// in turn until fontconfig reports no further match. The strings belong to the pattern and must
// not be freed.
bool patternHasFamily(FcPattern* pattern, const char* name) {
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(family), name) == 0) return true;
    return false;
}

// A Pattern owns one reference, not the object: FcPatternDestroy frees the pattern only when the
// last reference goes. This lets onMatchFamily keep patterns beyond the font set they came from.
struct PatternRelease {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternRelease>;

// Destroying a set also drops its reference on each pattern in it.
struct FontSetRelease {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSet = std::unique_ptr<FcFontSet, FontSetRelease>;

// Three caches are filled on demand from const methods: typefaces, sorted fallback lists and
// family names. Whoever touches them or fConfig must hold fMutex. The overrides take the lock
// themselves, while families() and typefaceFor() expect it to be held already; the mutex is not
// recursive, so neither side may change this alone.
class FontconfigFontMgr final : public SkFontMgr {
public:
    // This configuration is separate from fontconfig's current one, so the manager owns it and
    // must destroy it. It is null when loading fails; lookups then return null and the family list
    // stays empty.
    FontconfigFontMgr() : fConfig(FcInitLoadConfigAndFonts()) {}
    ~FontconfigFontMgr() override {
        // The sorted patterns must go while the configuration still exists. Left to member
        // destruction, they would be released only after FcConfigDestroy below.
        fSorted.clear();
        if (fConfig) FcConfigDestroy(fConfig);
    }

    // Typeface of a matched or listed pattern; guarded by fMutex.
    sk_sp<SkTypeface> typefaceFor(FcPattern* pattern) const {
        FcChar8* file = nullptr;
        if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
        // The index is optional and stays 0 when the pattern has none, which is the first face of
        // the file.
        int index = 0;
        FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
        // The path is copied into the key because the string read above lives only as long as the
        // pattern, and the cache outlives it.
        const auto key = std::make_pair(std::string(reinterpret_cast<const char*>(file)), index);
        if (auto found = fTypefaces.find(key); found != fTypefaces.end()) return found->second;
        // The high bits of a variable font's index name an instance, which
        // FreeType opens at that instance's axis position.
        sk_sp<SkTypeface> face = mrv::skia::text::loadTypefaceFile(key.first.c_str(), index);
        // A null face would be stored as well, so a file that failed to load is not tried again on
        // the next request.
        fTypefaces.emplace(key, face);
        return face;
    }

    // For FontconfigStyleSet, which has to hold this lock around typefaceFor().
    std::mutex& mutex() const { return fMutex; }

protected:
    int onCountFamilies() const override {
        std::lock_guard lock(fMutex);
        return int(families().size());
    }

    void onGetFamilyName(int index, SkString* familyName) const override {
        std::lock_guard lock(fMutex);
        const auto& names = families();
        // An index out of range leaves familyName as the caller passed it.
        if (index >= 0 && size_t(index) < names.size()) familyName->set(names[size_t(index)].c_str());
    }

    sk_sp<SkFontStyleSet> onCreateStyleSet(int index) const override {
        std::string name;
        {
            // The lock covers just the copying of the name. onMatchFamily locks fMutex itself, and
            // a thread that locks a std::mutex twice has undefined behaviour, so the block must
            // end before that call.
            std::lock_guard lock(fMutex);
            const auto& names = families();
            if (index < 0 || size_t(index) >= names.size()) return nullptr;
            name = names[size_t(index)];
        }
        return onMatchFamily(name.c_str());
    }

    sk_sp<SkFontStyleSet> onMatchFamily(const char familyName[]) const override;

    sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle& style) const override {
        // A null or empty name asks for the default face. It is requested as "sans-serif" and is
        // exempt from the family check below, since the face that answers bears some other name.
        const bool byDefault = !familyName || !*familyName;
        const char* family = byDefault ? "sans-serif" : familyName;
        std::lock_guard lock(fMutex);
        if (!fConfig) return nullptr;
        Pattern pattern = request(family, style);
        // FcFontMatch expects a pattern that has been through both steps, in this order: the
        // configuration's rules first, then defaults for whatever is still unset.
        FcConfigSubstitute(fConfig, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        Pattern match(FcFontMatch(fConfig, pattern.get(), &result));
        if (!match) return nullptr;
        // fontconfig always answers something; an unknown family is no match.
        if (!byDefault && !isGenericFamily(family) && !patternHasFamily(match.get(), family)) return nullptr;
        return typefaceFor(match.get());
    }

    sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                  const char* bcp47[], int bcp47Count,
                                                  SkUnichar character) const override {
        // Finds a face for one character by walking fonts sorted by closeness to the request.
        // Sorting is the costly part, so its result is kept per family, style and language, and
        // later characters repeat only the walk.
        std::string language;
        // Skia orders these tags from least to most significant, so the search runs from the end:
        // {"de", "ja"} gives "ja", and {"de", "und"} gives "de". With a count of zero the array is
        // not read.
        for (int i = bcp47Count - 1; i >= 0 && language.empty(); --i)
            if (isLanguageTag(bcp47[i])) language = bcp47[i];
        // The guessed language becomes part of the key below, so Hangul and Han characters get
        // separate lists under the same family.
        if (language.empty()) language = languageOfScript(character);
        const std::string family = familyName && *familyName ? familyName : "sans-serif";
        std::lock_guard lock(fMutex);
        if (!fConfig) return nullptr;
        const SortKey key{family, style.weight(), style.width(), int(style.slant()), language};
        auto sorted = fSorted.find(key);
        if (sorted == fSorted.end()) {
            Pattern pattern = request(family.c_str(), style);
            if (!language.empty()) {
                std::string lang = language;
                // Turns a locale name into a language tag: "pt_BR.UTF-8" becomes "pt-BR.UTF-8"
                // here and "pt-BR" once cut at the dot.
                std::replace(lang.begin(), lang.end(), '_', '-');
                if (auto dot = lang.find('.'); dot != std::string::npos) lang.resize(dot);
                // Added before the substitutions so that configuration rules which test the
                // language can see it. fontconfig copies the text, so lang may end with this
                // block.
                FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
            }
            FcConfigSubstitute(fConfig, pattern.get(), FcMatchPattern);
            FcDefaultSubstitute(pattern.get());
            FcResult result = FcResultNoMatch;
            // FcFalse turns off trimming, which would drop fonts that add no characters beyond
            // those before them. The walk below may pass over a font that covers the character but
            // fails to load, and then needs the later ones.
            FontSet set(FcFontSort(fConfig, pattern.get(), FcFalse, nullptr, &result));
            std::vector<Pattern> fonts;
            if (set) {
                for (int i = 0; i < set->nfont; ++i) {
                    // Merges the request and the rules for chosen fonts into a new pattern, which
                    // belongs to this list and can outlive the set.
                    FcPattern* rendered = FcFontRenderPrepare(fConfig, pattern.get(), set->fonts[i]);
                    if (rendered) fonts.emplace_back(rendered);
                }
            }
            // An empty list is stored too, so a sort that found nothing is not repeated for the
            // same key.
            sorted = fSorted.emplace(key, std::move(fonts)).first;
        }
        for (const Pattern& font : sorted->second) {
            FcCharSet* charset = nullptr;
            if (FcPatternGetCharSet(font.get(), FC_CHARSET, 0, &charset) != FcResultMatch) continue;
            // This test needs no font file, so only fonts that claim the character are loaded.
            if (!FcCharSetHasChar(charset, FcChar32(character))) continue;
            sk_sp<SkTypeface> face = typefaceFor(font.get());
            // The loaded face has the last word: if it maps the character to glyph 0, the missing
            // glyph, the walk goes on to the next font.
            if (face && face->unicharToGlyph(character) != 0) return face;
        }
        return nullptr;
    }

private:
    // Whatever influences the sorted list must be a field here and take part in operator<. A field
    // left out of the comparison would let different requests share one list.
    struct SortKey {
        std::string family;
        int weight, width, slant;
        std::string language;
        bool operator<(const SortKey& o) const {
            return std::tie(family, weight, width, slant, language) <
                   std::tie(o.family, o.weight, o.width, o.slant, o.language);
        }
    };

    // The common start of both matching paths; callers still have to run the substitutions.
    // FC_SCALABLE is a preference in matching and sorting, not a filter.
    static Pattern request(const char* family, const SkFontStyle& style) {
        Pattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, fcWeight(style.weight()));
        FcPatternAddInteger(pattern.get(), FC_WIDTH, fcWidth(style.width()));
        FcPatternAddInteger(pattern.get(), FC_SLANT, fcSlant(style.slant()));
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        return pattern;
    }

    // Built on first use and then kept as it is, so an index stays valid for the manager's
    // lifetime. The caller must hold fMutex while it uses the returned reference.
    const std::vector<std::string>& families() const {
        if (!fFamiliesListed && fConfig) {
            // An empty pattern lists every font, and the object set limits each result to its
            // family property.
            Pattern all(FcPatternCreate());
            FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
            FontSet set(FcFontList(fConfig, all.get(), objects));
            FcObjectSetDestroy(objects);
            if (set) {
                for (int i = 0; i < set->nfont; ++i) {
                    FcChar8* name = nullptr;
                    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
                        fFamilies.emplace_back(reinterpret_cast<const char*>(name));
                }
            }
            // std::unique removes only neighbouring duplicates, so the sort has to come first.
            std::sort(fFamilies.begin(), fFamilies.end());
            fFamilies.erase(std::unique(fFamilies.begin(), fFamilies.end()), fFamilies.end());
            fFamiliesListed = true;
        }
        return fFamilies;
    }

    FcConfig* fConfig;
    mutable std::mutex fMutex;
    mutable std::map<std::pair<std::string, int>, sk_sp<SkTypeface>> fTypefaces;
    mutable std::map<SortKey, std::vector<Pattern>> fSorted;
    mutable std::vector<std::string> fFamilies;
    mutable bool fFamiliesListed = false;
};

// One family's faces. Styles and names are copied out beforehand, so getStyle needs neither the
// lock nor fontconfig, and a font file is opened only when createTypeface asks for it.
class FontconfigStyleSet final : public SkFontStyleSet {
public:
    struct Entry {
        Pattern pattern;
        SkFontStyle style;
        std::string name;
    };
    FontconfigStyleSet(sk_sp<const FontconfigFontMgr> manager, std::vector<Entry> entries)
        : fManager(std::move(manager)), fEntries(std::move(entries)) {}

    int count() override { return int(fEntries.size()); }
    void getStyle(int index, SkFontStyle* style, SkString* name) override {
        if (index < 0 || size_t(index) >= fEntries.size()) return;
        if (style) *style = fEntries[size_t(index)].style;
        if (name) name->set(fEntries[size_t(index)].name.c_str());
    }
    sk_sp<SkTypeface> createTypeface(int index) override {
        if (index < 0 || size_t(index) >= fEntries.size()) return nullptr;
        // typefaceFor reads and fills the manager's cache, so the manager's own mutex is needed
        // here.
        std::lock_guard lock(fManager->mutex());
        return fManager->typefaceFor(fEntries[size_t(index)].pattern.get());
    }
    sk_sp<SkTypeface> matchStyle(const SkFontStyle& pattern) override { return matchStyleCSS3(pattern); }

private:
    // Keeps the manager, and with it the mutex and the configuration, alive for this set. Members
    // are destroyed in reverse order, so the entries' patterns go before this reference does; keep
    // the declaration order.
    sk_sp<const FontconfigFontMgr> fManager;
    std::vector<Entry> fEntries;
};

sk_sp<SkFontStyleSet> FontconfigFontMgr::onMatchFamily(const char familyName[]) const {
    if (!familyName || !*familyName) return nullptr;
    std::vector<FontconfigStyleSet::Entry> entries;
    {
        std::lock_guard lock(fMutex);
        if (!fConfig) return nullptr;
        Pattern wanted(FcPatternCreate());
        FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
        // Listed patterns hold only the properties named here. typefaceFor reads the file and
        // index, styleOf the weight, width and slant; one left out would silently fall back to its
        // default.
        FcObjectSet* objects =
            FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_WIDTH, FC_SLANT, FC_STYLE, nullptr);
        FontSet set(FcFontList(fConfig, wanted.get(), objects));
        FcObjectSetDestroy(objects);
        if (!set) return nullptr;
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* style = nullptr;
            FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style);
            // The set drops its own reference on each pattern when it is destroyed, so the entry
            // needs a second one to keep the pattern.
            FcPatternReference(set->fonts[i]);
            entries.push_back({Pattern(set->fonts[i]), styleOf(set->fonts[i]),
                               style ? reinterpret_cast<const char*>(style) : ""});
        }
    }
    if (entries.empty()) return nullptr;
    return sk_make_sp<FontconfigStyleSet>(sk_ref_sp(this), std::move(entries));
}

}  // namespace

sk_sp<SkFontMgr> SkFontMgr::RefDefault() {
    // Initialised once even when several threads arrive together. Each caller gets a reference to
    // the same manager and so shares its caches.
    static const sk_sp<SkFontMgr> manager = sk_make_sp<FontconfigFontMgr>();
    return manager;
}
