#pragma once
// The record that describes one of the product's parameters: range, steps,
// names, texts, the control the editor builds for it and the rules that tie it
// to other parameters. The 24 records live in parameterTable (ParameterTable.h).

#include "MRVChecked.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// numerator / denominator, kept as integers so that snapping stays exact.
struct Ratio
{
    int32_t numerator = 1;
    int32_t denominator = 1;

    constexpr float value() const { return float(numerator) / float(denominator); }
    friend constexpr bool operator==(const Ratio&, const Ratio&) = default;
};

// A rectangle in editor pixels at scale 1 (the editor is 722 x 404).
struct RectSpec
{
    float x = 0, y = 0, width = 0, height = 0;
    friend constexpr bool operator==(const RectSpec&, const RectSpec&) = default;
};

struct PointSpec
{
    float x = 0, y = 0;
    friend constexpr bool operator==(const PointSpec&, const PointSpec&) = default;
};

// Red, green, blue in 0..1.
struct ColourSpec
{
    float red = 0, green = 0, blue = 0;
    friend constexpr bool operator==(const ColourSpec&, const ColourSpec&) = default;
};

struct TextStyleSpec
{
    int32_t fontId = 0;
    float size = 0;
    std::map<std::string, int32_t> overrides;
};

struct SpecialValueText
{
    float value = 0;
    const char* text = nullptr;
};

// A scale mark: a press between start and end (control pixels along the value
// axis) sets the parameter to value.
struct ScaleLabelSpec
{
    float value = 0;
    float start = 0;
    float end = 0;
};

// What the processor does to a parameter in a given channel layout. The value
// is optional: a rule without one cannot set the parameter.
struct ChannelRule
{
    int32_t action = 0;
    MRVChecked<float> value;
};

using LayoutPair = std::pair<int32_t, int32_t>; // (input layout, output layout), -1 = any

struct ParameterSpec
{
    int32_t index = 0;
    int32_t displayOrder = 0;
    float defaultValue = 0;
    float minValue = 0;
    float maxValue = 1;
    bool horizontal = true;
    Ratio midStep;
    Ratio resolution;
    Ratio coarseStep;
    const char* name = nullptr;
    const char* compactName = nullptr;
    std::vector<int32_t> auxIntListB;       // non-empty: link kind 3 with these followers
    ColourSpec accentColour;
    ColourSpec accentColourLight;
    RectSpec bounds;
    RectSpec innerBounds;                   // relative to bounds
    PointSpec cornerMarkOrigin;             // relative to bounds
    PointSpec cornerMarkSize;
    float cornerRadius = 0;
    std::vector<const char*> ids;           // first entry: the short ID of preset URLs
    int32_t rangePartner = -1;
    float snapRangeDivisor = -1.0f;
    int32_t valueKind = 0;                  // 0 choice, 1 percent, 2 on/off, 4 dB, 5 Hz, 8 time, 11 slope
    int32_t controlKind = 0;
    int32_t controlStyle = 0;
    int32_t controlStyle2 = 0;
    std::vector<TextStyleSpec> textStyles;
    int32_t auxMode = 0;
    int32_t discreteKind = 0;               // 0 continuous, 1 discrete, 2 not automatable
    int32_t scaleKind = 0;                  // 0 linear, 1 logarithmic, 2 Master Gain curve
    int32_t pane = 0;
    int32_t displayElementIndex = -1;
    float tapFactor = 0;
    int32_t extraDecimalBelowTen = 0;
    int32_t controlExtent = 0;
    std::vector<RectSpec> valueRects;
    std::vector<const char*> valueTexts;
    std::map<std::string, std::vector<std::string>> auxTextMap; // language code -> texts by value
    std::vector<std::string> longValueTexts;
    const char* unit = nullptr;
    const char* format = nullptr;
    std::vector<SpecialValueText> specialValueTexts;
    std::vector<std::vector<int32_t>> switchListsA;
    std::vector<std::vector<int32_t>> switchListsB;
    std::map<float, std::vector<int32_t>> disableWhen;
    std::vector<int32_t> disableTargets;
    int32_t inheritDisable = 0;
    std::map<float, std::vector<int32_t>> elementStateWhen;
    std::vector<int32_t> elementTargets;
    std::map<int32_t, std::vector<int32_t>> linkMap;
    int32_t linkPartner = 0;
    bool linkSource = false;
    std::vector<int32_t> linkedParameters;
    int32_t presetFieldA = 0;
    bool presetFlag = false;
    int32_t presetFieldB = 0;
    int32_t linkInverted = 0;
    std::map<LayoutPair, ChannelRule> channelRules;
    std::map<int32_t, std::vector<LayoutPair>> channelExclusions;
    std::vector<float> snapList;
    std::vector<ScaleLabelSpec> scaleLabels;
    float stepCount = 0;
    std::vector<bool> disallowedValues;     // bit k set: integer plain value k not allowed
    int32_t groupIndex = -1;
    int32_t versionHint = 0;                // major * 65536 + minor * 256 + patch
    bool valueFieldFlag = false;
};

// Whether a row of this pane sits in the advanced pane (panes 2 and 3), whose
// controls show only while it is open.
constexpr bool isAdvancedPane(int32_t pane) { return pane == 2 || pane == 3; }

// Whether a control of this kind takes the mouse wheel (where the Scrolling
// preference allows it): sliders (0), number controls (6) and lists with
// arrows (13).
constexpr bool kindTakesWheel(int32_t controlKind) { return controlKind == 0 || controlKind == 6 || controlKind == 13; }
