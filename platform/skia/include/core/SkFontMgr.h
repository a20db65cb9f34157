// Font managers: find typefaces by family name, style and character.
// RefDefault is the system's fonts through fontconfig; other managers (such
// as the paragraph module's typeface provider) derive from SkFontMgr and
// override the on... hooks. Every public method may be called from any
// thread; subclasses must make their hooks safe for that too.
#pragma once

#include "core/SkFontStyle.h"
#include "core/SkRefCnt.h"
#include "core/SkTypeface.h"
#include "core/SkTypes.h"

class SkData;
class SkString;

// The faces of one family.
class SkFontStyleSet : public SkRefCnt {
public:
    virtual int count() = 0;
    // style and/or name may be null.
    virtual void getStyle(int index, SkFontStyle* style, SkString* name) = 0;
    // Null for an index out of range.
    virtual sk_sp<SkTypeface> createTypeface(int index) = 0;
    // The closest face to pattern, null for an empty set.
    virtual sk_sp<SkTypeface> matchStyle(const SkFontStyle& pattern) = 0;

    static sk_sp<SkFontStyleSet> CreateEmpty();

protected:
    // The CSS font-matching rules (width, then slant, then weight) over this set.
    sk_sp<SkTypeface> matchStyleCSS3(const SkFontStyle& pattern);
};

class SkFontMgr : public SkRefCnt {
public:
    int countFamilies() const;
    void getFamilyName(int index, SkString* familyName) const;
    sk_sp<SkFontStyleSet> createStyleSet(int index) const;
    // Never null: an empty set for an unknown family.
    sk_sp<SkFontStyleSet> matchFamily(const char familyName[]) const;
    // Null when the family is unknown (generic names such as "sans-serif"
    // are known); a null or empty name means the default family.
    sk_sp<SkTypeface> matchFamilyStyle(const char familyName[], const SkFontStyle& style) const;
    // A face that has a glyph for character, preferring the family and style
    // and the last of the BCP 47 languages given; null when no face has it.
    // The system manager, given no real language ("C", "und" or none), takes
    // one from the character's script: Japanese for ideographs and kana,
    // Korean for Hangul.
    sk_sp<SkTypeface> matchFamilyStyleCharacter(const char familyName[], const SkFontStyle& style,
                                                const char* bcp47[], int bcp47Count,
                                                SkUnichar character) const;
    sk_sp<SkTypeface> makeFromData(sk_sp<SkData> data, int ttcIndex = 0) const;
    sk_sp<SkTypeface> makeFromFile(const char path[], int ttcIndex = 0) const;
    // The family's closest face, or else the default face; null only from a
    // manager without any font.
    sk_sp<SkTypeface> legacyMakeTypeface(const char familyName[], SkFontStyle style) const;

    // The system's fonts (fontconfig). One shared instance; never null.
    static sk_sp<SkFontMgr> RefDefault();
    // A manager with no fonts: every match is null.
    static sk_sp<SkFontMgr> RefEmpty();

protected:
    virtual int onCountFamilies() const = 0;
    virtual void onGetFamilyName(int index, SkString* familyName) const = 0;
    virtual sk_sp<SkFontStyleSet> onCreateStyleSet(int index) const = 0;
    virtual sk_sp<SkFontStyleSet> onMatchFamily(const char familyName[]) const = 0;
    virtual sk_sp<SkTypeface> onMatchFamilyStyle(const char familyName[], const SkFontStyle&) const = 0;
    virtual sk_sp<SkTypeface> onMatchFamilyStyleCharacter(const char familyName[], const SkFontStyle&,
                                                          const char* bcp47[], int bcp47Count,
                                                          SkUnichar character) const = 0;
    // By default typefaces are made from the bytes or file directly.
    virtual sk_sp<SkTypeface> onMakeFromData(sk_sp<SkData> data, int ttcIndex) const;
    virtual sk_sp<SkTypeface> onMakeFromFile(const char path[], int ttcIndex) const;
    // By default the family's closest face, else the default family's.
    virtual sk_sp<SkTypeface> onLegacyMakeTypeface(const char familyName[], SkFontStyle style) const;
};
