// The product's parameter definitions. Every per-parameter constant is written
// once here; the DSP table and the full records are both built from these rows.

#include "ParameterTable.h"

#include "ParameterConversions.h"

#include <stdexcept>
#include <string>

namespace
{
// Colours are written as 0..255 integers in the rows and converted once, when the full record is
// built. Dividing by 255, not 256, makes 255 come out as exactly 1.0, the top of the range
// ColourSpec uses.
struct Rgb8
{
    int red, green, blue;
    constexpr ColourSpec toColour() const { return {red / 255.0f, green / 255.0f, blue / 255.0f}; }
};

// Packs a version into one integer that sorts in version order: 3.12.0 gives 3 * 65536 + 12 * 256
// = 199680. Minor and patch must stay below 256, or they would carry into the next field.
constexpr int32_t version(int major, int minor, int patch) { return major * 65536 + minor * 256 + patch; }

// One line of the rows table. The rows are initialised by position, so the member order here is
// the column order there: inserting a member or swapping two of the same type shifts values into
// the wrong fields, often without a compile error. Only types usable in constant expressions fit,
// because makeDspInfo reads the rows at compile time; lists and maps are added later in
// makeParameterTable.
struct Row
{
    const char* shortId;
    const char* name;
    const char* compactName;
    const char* unit;
    const char* format;
    float minValue, maxValue, defaultValue;
    // The order is resolution, coarse, mid, which differs from the order in ParameterSpec. All
    // three have the same type, so the compiler would not notice a mix-up.
    Ratio resolution, coarseStep, midStep;
    int32_t displayOrder;
    bool horizontal;
    int32_t valueKind, controlKind, controlStyle, controlStyle2, discreteKind, scaleKind, pane;
    int32_t extraDecimalBelowTen, controlExtent;
    float cornerRadius;
    bool valueFieldFlag;
    int32_t groupIndex, versionHint;
    Rgb8 accent, accentLight;
    RectSpec bounds, innerBounds;
    PointSpec cornerMarkOrigin, cornerMarkSize;
    int32_t fontId;
    float fontSize;
};

// One-letter names keep the axis column narrow. The axis decides in scaleLabel whether a mark is
// placed along x or along y.
constexpr bool H = true;  // value axis horizontal
constexpr bool V = false; // value axis vertical
constexpr Ratio r1{1, 1}, r10th{1, 10}, rHalf{1, 2};
constexpr Rgb8 white{255, 255, 255}, blue{31, 107, 180}, blueLight{44, 133, 218}, blueField{109, 171, 230},
    sky{10, 134, 253}, skyLight{111, 184, 254}, skyField{136, 196, 254}, grey{84, 84, 84}, greyLight{110, 110, 110};
constexpr int32_t v1 = version(1, 0, 0), v312 = version(3, 12, 0);

// clang-format off
constexpr std::array<Row, numParameters> rows{{
//   short ID  name                      compact name             unit      format    min   max    default res    coarse     mid    order axis vKind cKind style style2 discrete scale pane x10 extent radius field group version accent light       bounds                  inner                 mark origin  mark size      font
    {"power", "Master On/Off",           "MasterOnOff",           nullptr,  "%1.0f",  0,    1,     1,      r1,    r1,        r1,    17,   H,   2,    1,    5,    0,     1,       0,    1,   0,  46,    23,    false, -1,  v1,     white, white,      {495, 219, 52, 52},     {3, 3, 46, 46},       {1.5f, 1.5f}, {49, 49},      4, 18},
    {"lc",    "Low Cut On/Off",          "LowCutOnOff",           nullptr,  "%1.0f",  0,    1,     0,      r1,    r1,        r1,    8,    H,   2,    7,    7,    0,     1,       0,    0,   0,  17,    6,     false, -1,  v1,     blue,  blueLight,  {0, 176, 137, 36},      {118, 1, 17, 34},     {1.5f, 2},    {133.5f, 32},  3, 14},
    {"lcf",   "Low Cut Freq",            "LowCutFreq",            "Hz",     "%1.0f",  10,   20000, 20,     r1,    r1,        r1,    9,    H,   5,    6,    1,    0,     0,       1,    0,   0,  48,    4,     true,  -1,  v1,     blue,  blueField,  {0, 212, 137, 70},      {12, 16, 113, 26},    {1.5f, 2},    {133.5f, 66},  4, 18},
    {"lcs",   "Low Cut Slope",           "LowCutSlope",           "dB/Oct", "%0.1f",  6,    48,    24,     r10th, {6, 1},    r1,    10,   H,   11,   6,    1,    0,     0,       0,    0,   0,  48,    4,     true,  -1,  v1,     blue,  blueField,  {0, 282, 137, 70},      {12, 16, 113, 26},    {1.5f, 2},    {133.5f, 66},  4, 18},
    {"bf",    "Bass Freq",               "BassFreq",              "Hz",     "%1.0f",  20,   2000,  200,    r1,    r1,        r1,    1,    H,   5,    0,    0,    0,     0,       1,    0,   0,  47,    4,     false, -1,  v1,     blue,  blueLight,  {0, 36, 175, 70},       {25, 0, 125, 60},     {1.5f, 2},    {171.5f, 66},  4, 17},
    {"bg",    "Bass Gain",               "BassGain",              "dB",     "%0.1f",  -15,  15,    0,      r10th, {3, 1},    rHalf, 3,    V,   4,    0,    0,    0,     0,       0,    0,   0,  51,    4,     false, -1,  v1,     blue,  blueLight,  {175, 36, 70, 140},     {0, 18, 70, 89},      {2, 2},       {66, 136},     4, 17},
    {"bs",    "Bass Slope",              "BassSlope",             "%",      "%1.0f",  0,    100,   50,     r1,    {10, 1},   r1,    2,    H,   1,    0,    0,    0,     0,       0,    0,   0,  40,    4,     false, -1,  v1,     blue,  blueLight,  {0, 106, 175, 70},      {25, 0, 125, 60},     {1.5f, 2},    {171.5f, 66},  4, 17},
    {"tf",    "Treble Freq",             "TrebleFreq",            "Hz",     "%1.0f",  200,  20000, 5000,   r1,    r1,        r1,    6,    H,   5,    0,    0,    0,     0,       1,    0,   0,  47,    4,     false, -1,  v1,     sky,   skyLight,   {315, 36, 175, 70},     {25, 0, 125, 60},     {2, 2},       {171.5f, 66},  4, 17},
    {"tg",    "Treble Gain",             "TrebleGain",            "dB",     "%0.1f",  -15,  15,    0,      r10th, {3, 1},    rHalf, 5,    V,   4,    0,    0,    0,     0,       0,    0,   0,  51,    4,     false, -1,  v1,     sky,   skyLight,   {245, 36, 70, 140},     {0, 18, 70, 89},      {2, 2},       {66, 136},     4, 17},
    {"ts",    "Treble Slope",            "TrebleSlope",           "%",      "%1.0f",  0,    100,   50,     r1,    {10, 1},   r1,    7,    H,   1,    0,    0,    0,     0,       0,    0,   0,  40,    4,     false, -1,  v1,     sky,   skyLight,   {315, 106, 175, 70},    {25, 0, 125, 60},     {2, 2},       {171.5f, 66},  4, 17},
    {"hc",    "High Cut On/Off",         "HighCutOnOff",          nullptr,  "%1.0f",  0,    1,     0,      r1,    r1,        r1,    14,   H,   2,    7,    7,    0,     1,       0,    0,   0,  17,    6,     false, -1,  v1,     sky,   skyLight,   {353, 176, 137, 36},    {2, 1, 17, 34},       {2, 2},       {133.5f, 32},  3, 14},
    {"hcf",   "High Cut Freq",           "HighCutFreq",           "Hz",     "%1.0f",  10,   24000, 20000,  r1,    r1,        r1,    15,   H,   5,    6,    1,    0,     0,       1,    0,   0,  48,    4,     true,  -1,  v1,     sky,   skyField,   {353, 212, 137, 70},    {12, 16, 113, 26},    {2, 2},       {133.5f, 66},  4, 18},
    {"hcs",   "High Cut Slope",          "HighCutSlope",          "dB/Oct", "%0.1f",  6,    48,    24,     r10th, {6, 1},    r1,    16,   H,   11,   6,    1,    0,     0,       0,    0,   0,  48,    4,     true,  -1,  v1,     sky,   skyField,   {353, 282, 137, 70},    {12, 16, 113, 26},    {2, 2},       {133.5f, 66},  4, 18},
    {"ma",    "Master Air",              "MasterAir",             "%",      "%1.0f",  -100, 100,   0,      r1,    {10, 1},   r1,    11,   V,   1,    0,    0,    0,     0,       0,    0,   0,  45,    4,     false, -1,  v1,     grey,  greyLight,  {137, 212, 72, 140},    {0, 18, 72, 89},      {2, 2},       {68, 136},     4, 17},
    {"mm",    "Master Mix",              "MasterMix",             "%",      "%1.0f",  -200, 200,   100,    r1,    {10, 1},   {5, 1},12,   V,   1,    0,    0,    0,     0,       0,    0,   1,  45,    4,     false, -1,  v1,     grey,  greyLight,  {209, 212, 72, 140},    {0, 18, 72, 89},      {2, 2},       {68, 136},     4, 17},
    {"mg",    "Master Gain",             "MasterGain",            "dB",     "%0.1f",  -96,  12,    0,      r10th, {3, 1},    rHalf, 13,   V,   4,    0,    0,    0,     0,       2,    0,   0,  51,    4,     false, -1,  v1,     grey,  greyLight,  {281, 212, 72, 140},    {0, 18, 72, 89},      {2, 2},       {68, 136},     4, 17},
    {"pm",    "Processing Mode",         "ProcessingMode",        nullptr,  "%1.0f",  0,    4,     0,      r1,    r1,        r1,    19,   H,   0,    3,    1,    0,     1,       0,    2,   0,  136,   13,    true,  0,   v1,     blue,  blueLight,  {552, 36, 170, 64},     {17, 13, 136, 26},    {1.5f, 2},    {167, 60},     4, 18},
    {"pml",   "Processing Mode Listen",  "ProcessingModeListen",  nullptr,  "%1.0f",  0,    1,     0,      r1,    r1,        r1,    18,   H,   2,    1,    4,    0,     1,       0,    2,   0,  30,    2,     false, 0,   v1,     blue,  blueLight,  {686, 0, 36, 36},       {3, 3, 30, 30},       {1.5f, 2},    {33, 32},      4, 18},
    {"eqp",   "Linear Phase",            "LinearPhase",           "%",      "%1.0f",  0,    100,   0,      r1,    {25, 1},   r1,    20,   V,   1,    0,    0,    0,     0,       0,    2,   0,  40,    4,     false, 0,   v1,     blue,  blueLight,  {552, 136, 170, 186},   {0, 18, 170, 135},    {1.5f, 2},    {167, 182},    4, 17},
    {"hq",    "HQ Mode",                 "HQMode",                nullptr,  "%1.0f",  0,    1,     0,      r1,    r1,        r1,    21,   H,   0,    2,    0,    0,     1,       0,    2,   0,  30,    1,     true,  -1,  v1,     white, white,      {556, 382, 30, 22},     {0, 2, 30, 18},       {0, 4},       {30, 14},      4, 18},
    {"bt",    "Bass On/Off",             "BassOnOff",             nullptr,  "%1.0f",  0,    1,     1,      r1,    r1,        r1,    0,    H,   2,    7,    7,    0,     1,       0,    0,   0,  17,    6,     false, -1,  v1,     blue,  blueLight,  {0, 0, 245, 36},        {2, 1, 17, 34},       {1.5f, 2},    {241.5f, 32},  3, 14},
    {"tt",    "Treble On/Off",           "TrebleOnOff",           nullptr,  "%1.0f",  0,    1,     1,      r1,    r1,        r1,    4,    H,   2,    7,    7,    0,     1,       0,    0,   0,  17,    6,     false, -1,  v1,     sky,   skyLight,   {245, 0, 245, 36},      {226, 1, 17, 34},     {2, 2},       {241.5f, 32},  3, 14},
    {"ppig",  "Preprocess Input Gain",   "PreprocessInputGain",   nullptr,  "+%0.1f", -30,  30,    0,      r10th, {3, 1},    rHalf, 22,   V,   4,    6,    9,    2,     0,       0,    2,   0,  38,    0,     true,  -1,  v312,   white, white,      {607, 382, 42, 21},     {3, 3, 36, 15},       {1.5f, 1.5f}, {39, 18},      5, 18},
    {"ppog",  "Postprocess Output Gain", "PostprocessOutputGain", nullptr,  "+%0.1f", -30,  30,    0,      r10th, {3, 1},    rHalf, 23,   V,   4,    6,    9,    2,     0,       0,    2,   0,  38,    0,     true,  -1,  v312,   white, white,      {649, 382, 42, 21},     {3, 3, 36, 15},       {1.5f, 1.5f}, {39, 18},      5, 18},
}};
// clang-format on

constexpr DspParameterInfo makeDspInfo(int index)
{
    // The position of a row in the table is its parameter index; nothing in the row repeats it.
    // Reordering rows would therefore renumber the parameters and break the literal indices in
    // makeParameterTable.
    const Row& row = rows[size_t(index)];
    const bool frequency = row.scaleKind == 1;
    DspParameterInfo info;
    info.index = index;
    info.minValue = row.minValue;
    info.maxValue = row.maxValue;
    info.defaultValue = row.defaultValue;
    info.resolution = row.resolution;
    info.coarseStep = row.coarseStep;
    info.midStep = row.midStep;
    // Logarithmic rows step by three significant digits. As fixedResolution is false, this holds
    // for the fine step too: at 5000 Hz the resolution of 1 grows to 10, while at 500 Hz it stays
    // 1.
    info.significantDigits = frequency;
    info.fixedResolution = false;
    info.extraDecimalBelowTen = row.extraDecimalBelowTen != 0;
    // snapToStep narrows the range only for a divisor above zero, so -1 leaves the full range in
    // force.
    info.snapRangeDivisor = -1.0f;
    info.shortId = row.shortId;
    info.stepFlags = {frequency, false, false};
    return info;
}

// Inverts the displayOrder column: the row says at which place a parameter comes, the result says
// which parameter comes at a place. Bass On/Off is row 20 with order 0, so order[0] is 20. The
// column must hold each number from 0 to 23 once; a duplicate would overwrite one entry and leave
// another place at 0, pointing to the master switch. A number outside that range cannot be
// evaluated at compile time and stops the build.
constexpr std::array<int32_t, numParameters> makeDisplayOrder()
{
    std::array<int32_t, numParameters> order{};
    for (int i = 0; i < numParameters; ++i)
        order[size_t(rows[size_t(i)].displayOrder)] = i;
    return order;
}

constexpr std::array<DspParameterInfo, numParameters> makeDspTable()
{
    std::array<DspParameterInfo, numParameters> table{};
    for (int i = 0; i < numParameters; ++i)
        table[size_t(i)] = makeDspInfo(i);
    return table;
}

// Preferred one-third-octave frequencies.
const std::vector<float> thirdOctaves{10,   16,   20,   25,   31,   40,    50,    63,    80,    100,  125,
                                      160,  200,  250,  315,  400,  500,   630,   800,   1000,  1250, 1600,
                                      2000, 2500, 3150, 4000, 5000, 6300,  8000,  10000, 12500, 16000, 20000};

// Both limits are inclusive, so 20 to 2000 starts with 20 and ends with 2000. The entries keep
// their ascending order, which the binary search in quantiseNormalised relies on.
std::vector<float> thirdOctavesBetween(float lo, float hi)
{
    std::vector<float> list;
    for (float f : thirdOctaves)
        if (f >= lo && f <= hi)
            list.push_back(f);
    return list;
}

// A scale mark is a 16-pixel band centred on the value's position along the inner area.
ScaleLabelSpec scaleLabel(const ParameterSpec& spec, float value)
{
    // On a vertical axis y grows downwards while the value grows upwards, hence 1 - n. Bass Gain
    // has an inner area starting at 18 with a height of 89: the maximum (n = 1) is centred at 18
    // and gets the band 10..26, and n = 0.5 is centred at 62.5 and gets 54.5..70.5. The conversion
    // is called while parameterTable is still being built, so it must not read that table.
    const float n = convertToNormalised(spec.index, value);
    const RectSpec& inner = spec.innerBounds;
    const float centre = spec.horizontal ? inner.x + n * inner.width : inner.y + (1.0f - n) * inner.height;
    return {value, centre - 8.0f, centre + 8.0f};
}

// Appends one mark per value in the given order. Bands may overlap: on Bass Gain the marks for 12
// and 15 are 8.9 pixels apart but 16 pixels high, so a press between them can fall into both, and
// the order of the list is the order in which a search meets them.
void setScaleLabels(ParameterSpec& spec, std::initializer_list<float> values)
{
    for (float v : values)
        spec.scaleLabels.push_back(scaleLabel(spec, v));
}

// Stores one text and one rectangle per value; the position in each list is the plain value. The
// long texts put the parameter name in front, such as "Low Cut On/Off: Off", so makeSpec must have
// set the name before. The loop reads spec.valueTexts because texts has been moved from by then.
// Long texts are appended, not replaced, so this is meant to run once per record.
void setValueTexts(ParameterSpec& spec, std::vector<const char*> texts, std::vector<RectSpec> rects)
{
    spec.valueTexts = std::move(texts);
    spec.valueRects = std::move(rects);
    for (const char* text : spec.valueTexts)
        spec.longValueTexts.push_back(std::string(spec.name) + ": " + text);
}

// Records which parameters are disabled while this one has the plain value 0, which is Off for the
// switches that use it. In each call below the two lists name the same indices, though not always
// in the same order, so a new dependent parameter has to be entered in both.
void setDisableRule(ParameterSpec& spec, std::vector<int32_t> whenOff, std::vector<int32_t> targets)
{
    spec.disableWhen[0.0f] = std::move(whenOff);
    spec.disableTargets = std::move(targets);
}

// Copies one row into a full record. Members without a column keep the defaults of ParameterSpec
// until makeParameterTable fills them for single parameters; a new column takes effect in the
// record only once it is copied here.
ParameterSpec makeSpec(int index)
{
    const Row& row = rows[size_t(index)];
    ParameterSpec spec;
    spec.index = index;
    spec.displayOrder = row.displayOrder;
    spec.defaultValue = row.defaultValue;
    spec.minValue = row.minValue;
    spec.maxValue = row.maxValue;
    spec.horizontal = row.horizontal;
    spec.midStep = row.midStep;
    spec.resolution = row.resolution;
    spec.coarseStep = row.coarseStep;
    spec.name = row.name;
    spec.compactName = row.compactName;
    spec.accentColour = row.accent.toColour();
    spec.accentColourLight = row.accentLight.toColour();
    spec.bounds = row.bounds;
    spec.innerBounds = row.innerBounds;
    spec.cornerMarkOrigin = row.cornerMarkOrigin;
    spec.cornerMarkSize = row.cornerMarkSize;
    spec.cornerRadius = row.cornerRadius;
    spec.ids = {row.shortId};
    spec.valueKind = row.valueKind;
    spec.controlKind = row.controlKind;
    spec.controlStyle = row.controlStyle;
    spec.controlStyle2 = row.controlStyle2;
    spec.textStyles = {TextStyleSpec{row.fontId, row.fontSize, {{"", 0}}}};
    spec.discreteKind = row.discreteKind;
    spec.scaleKind = row.scaleKind;
    spec.pane = row.pane;
    spec.extraDecimalBelowTen = row.extraDecimalBelowTen;
    spec.controlExtent = row.controlExtent;
    spec.unit = row.unit;
    spec.format = row.format;
    // Both ends of the range count as values, hence the + 1: Bass Gain has 30 / 0.1 + 1 = 301 and
    // Bass Freq 1980 / 1 + 1 = 1981. The count uses the plain resolution, not the larger steps
    // that stepRatio yields at high frequencies. A tenth has no exact float, so the quotient can
    // miss the whole number slightly, which the next line corrects.
    spec.stepCount = (row.maxValue - row.minValue) / row.resolution.value() + 1.0f;
    spec.stepCount = float(int64_t(spec.stepCount + 0.5f)); // exact count, free of the ratio's rounding
    spec.groupIndex = row.groupIndex;
    spec.versionHint = row.versionHint;
    spec.valueFieldFlag = row.valueFieldFlag;
    return spec;
}

// Builds the records in two passes: first the columns of each row, then the lists and rules that
// only some parameters have. The first pass must come first, because the helpers read name, index,
// axis and inner bounds from the record. The literal indices below are row positions.
std::array<ParameterSpec, numParameters> makeParameterTable()
{
    std::array<ParameterSpec, numParameters> t;
    for (int i = 0; i < numParameters; ++i)
        t[size_t(i)] = makeSpec(i);

    // The order matters: text 0 belongs to the value 0 and text 1 to the value 1.
    const std::vector<const char*> offOn{"Off", "On"};
    // Value rectangles are in editor coordinates, unlike innerBounds, which is relative to bounds:
    // 498 is the bounds x of 495 plus the inner x of 3. Moving a control means changing its row
    // and these numbers together.
    setValueTexts(t[0], offOn, {{498, 222, 46, 46}, {498, 222, 46, 46}});
    // The two values have different places: the Off rectangle lies 13 pixels below the On
    // rectangle, within the inner area of the switch.
    setValueTexts(t[1], offOn, {{118, 192.5f, 17, 17}, {118, 179.5f, 17, 17}});
    setValueTexts(t[10], offOn, {{355, 192.5f, 17, 17}, {355, 179.5f, 17, 17}});
    // The range 0..4 needs five texts, and the five rectangles are identical because the choices
    // share one field.
    setValueTexts(t[16], {"Stereo", "Left Only", "Right Only", "Mid Only", "Side Only"},
                  std::vector<RectSpec>(5, RectSpec{569, 49, 136, 26}));
    setValueTexts(t[17], offOn, {{689, 3, 30, 30}, {689, 3, 30, 30}});
    setValueTexts(t[19], offOn, {{556, 384, 30, 18}, {556, 384, 30, 18}});
    setValueTexts(t[20], offOn, {{2, 16.5f, 17, 17}, {2, 3.5f, 17, 17}});
    setValueTexts(t[21], offOn, {{471, 16.5f, 17, 17}, {471, 3.5f, 17, 17}});

    // The bottom of the range reads as "-Inf" instead of "-96.0" and loses its unit. Typing the
    // same text leads back to -96 in parameterPlainValueForText.
    t[15].specialValueTexts = {{-96.0f, "-Inf"}};

    setDisableRule(t[0], {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
                   {4, 5, 20, 6, 19, 11, 10, 12, 18, 2, 1, 3, 13, 15, 14, 23, 22, 16, 17, 7, 8, 21, 9});
    setDisableRule(t[1], {2, 3}, {2, 3});
    setDisableRule(t[10], {11, 12}, {11, 12});
    // Row 18, Linear Phase, depends on the HQ Mode switch in row 19, so the dependent parameter
    // comes before its switch here.
    setDisableRule(t[19], {18}, {18});
    setDisableRule(t[20], {5, 4, 6}, {4, 5, 6});
    setDisableRule(t[21], {8, 7, 9}, {7, 8, 9});

    // While the product is switched off the sidebar and the impulse view show it.
    t[0].elementStateWhen[0.0f] = {4, 5};
    t[0].elementTargets = {5, 4};

    // The map sorts pairs by their first number, so the entry for any layout (-1, -1) comes before
    // the one for (1, 1). A walk from the front meets the general rule first.
    t[16].channelRules[{-1, -1}] = ChannelRule{0, 0.0f};
    t[16].channelRules[{1, 1}] = ChannelRule{1, {}};
    // One bit for each of the five choices, none of them set, so the record itself rules out no
    // choice.
    t[16].disallowedValues = std::vector<bool>(5, false);

    t[2].snapList = thirdOctavesBetween(10, 20000);
    t[4].snapList = thirdOctavesBetween(20, 2000);
    t[7].snapList = thirdOctavesBetween(200, 20000);
    // The range of High Cut Freq goes on to 24000, beyond the last shared frequency. Without the
    // extra entry, the coarse class would pull the maximum back to 20000. It must be appended last
    // to keep the list ascending.
    t[11].snapList = thirdOctaves;
    t[11].snapList.push_back(24000);

    // The marks read the inner bounds and the axis of the finished row, so a change to either
    // moves them without an edit here.
    setScaleLabels(t[4], {20, 2000});
    setScaleLabels(t[5], {-15, 15, 0, -12, -6, 6, 12});
    setScaleLabels(t[8], {-15, 15, 0, -12, -6, 6, 12});
    setScaleLabels(t[6], {0, 100, 50, 25, 75});
    setScaleLabels(t[9], {0, 100, 50, 25, 75});
    setScaleLabels(t[7], {200, 20000});
    setScaleLabels(t[13], {-100, 100, 0, -50, 50});
    setScaleLabels(t[14], {-200, 200, -100, 0, 100});
    setScaleLabels(t[15], {-96, 12, 0, -24, -12, 6});
    setScaleLabels(t[18], {0, 100, 50, 25, 75});
    return t;
}
} // namespace

// constinit forces both tables to be computed at compile time, so they can be read at any moment,
// even by code that runs during static initialisation, such as the building of parameterTable.
constinit const std::array<DspParameterInfo, numParameters> dspParameterTable = makeDspTable();
constinit const std::array<int32_t, numParameters> parameterDisplayOrder = makeDisplayOrder();
// Holds vectors, maps and strings and is therefore built at program start. It must stay below
// thirdOctaves, since objects in one source file are initialised from top to bottom and the snap
// lists are copied from it. Static initialisers in other source files cannot count on this table
// being ready.
const std::array<ParameterSpec, numParameters> parameterTable = makeParameterTable();

const ParameterSpec& parameterSpec(int index)
{
    // operator[] on std::array does not check its index, so this test is what turns a bad index
    // into an exception.
    if (!isParameterIndex(index))
        throw std::out_of_range("array::at");
    return parameterTable[size_t(index)];
}

const DspParameterInfo& dspParameterInfo(int index)
{
    if (!isParameterIndex(index))
        throw std::out_of_range("array::at");
    return dspParameterTable[size_t(index)];
}
