// Weight, width and slant of a typeface, as asked of a font manager or
// reported by a typeface. Plain value: any thread.
#pragma once

// Holds three numbers that are fixed at construction: both constructors end in the three-argument
// one, which limits weight and width before storing them. There are no setters, so a style changes
// only by assigning a whole new one, and comparisons see the limited values.
class SkFontStyle {
public:
    // Named points on a continuous scale: the constructor takes an int, so 450 is kept as 450, not
    // rounded to a name.
    enum Weight {
        kInvisible_Weight = 0,
        kThin_Weight = 100,
        kExtraLight_Weight = 200,
        kLight_Weight = 300,
        kNormal_Weight = 400,
        kMedium_Weight = 500,
        kSemiBold_Weight = 600,
        kBold_Weight = 700,
        kExtraBold_Weight = 800,
        kBlack_Weight = 900,
        kExtraBlack_Weight = 1000,
    };
    enum Width {
        kUltraCondensed_Width = 1,
        kExtraCondensed_Width = 2,
        kCondensed_Width = 3,
        kSemiCondensed_Width = 4,
        kNormal_Width = 5,
        kSemiExpanded_Width = 6,
        kExpanded_Width = 7,
        kExtraExpanded_Width = 8,
        kUltraExpanded_Width = 9,
    };
    enum Slant {
        kUpright_Slant,
        kItalic_Slant,
        kOblique_Slant,
    };

    // Weight is limited to 0..1000 and width to 1..9.
    constexpr SkFontStyle(int weight, int width, Slant slant)
        : fWeight(clamp(weight, kInvisible_Weight, kExtraBlack_Weight)),
          fWidth(clamp(width, kUltraCondensed_Width, kUltraExpanded_Width)),
          fSlant(slant) {}
    constexpr SkFontStyle() : SkFontStyle(kNormal_Weight, kNormal_Width, kUpright_Slant) {}

    // Compares what was stored, so styles asked for with weights 1000 and 1200 are equal when
    // width and slant match.
    constexpr bool operator==(const SkFontStyle& other) const {
        return fWeight == other.fWeight && fWidth == other.fWidth && fSlant == other.fSlant;
    }
    constexpr bool operator!=(const SkFontStyle& other) const { return !(*this == other); }

    constexpr int weight() const { return fWeight; }
    constexpr int width() const { return fWidth; }
    constexpr Slant slant() const { return fSlant; }

    static constexpr SkFontStyle Normal() { return {}; }
    static constexpr SkFontStyle Bold() { return {kBold_Weight, kNormal_Width, kUpright_Slant}; }
    static constexpr SkFontStyle Italic() { return {kNormal_Weight, kNormal_Width, kItalic_Slant}; }
    static constexpr SkFontStyle BoldItalic() { return {kBold_Weight, kNormal_Width, kItalic_Slant}; }

private:
    // Needs lo <= hi. With 0 and 1000, a weight of -5 gives 0, 1200 gives 1000 and 650 stays.
    static constexpr int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

    int fWeight;
    int fWidth;
    // Stored as passed, with no range check, unlike the two numbers above.
    Slant fSlant;
};
