// KeDrawingData::makeDrawing: elements of the drawing document to Skia objects.

#include "KeDrawingData.h"

#include "core/SkPoint.h"
#include "effects/SkDashPathEffect.h"
#include "effects/SkDiscretePathEffect.h"
#include "effects/SkGradientShader.h"

#include <cmath>
#include <cstdint>
#include <limits>

using nlohmann::json;

namespace
{
// Thrown inside this file only: the element being read is malformed.
struct Malformed
{
};

// The size is tested first because operator[] on a const json array does no range check.
const json& itemAt(const json& array, size_t index)
{
    if (!array.is_array() || array.size() <= index)
        throw Malformed{};
    return array[index];
}

// Once this returns, callers may index below minimumSize without a further check. Extra items are
// tolerated, and a minimum of 0 tests only that the value is an array.
const json& arrayOf(const json& value, size_t minimumSize)
{
    if (!value.is_array() || value.size() < minimumSize)
        throw Malformed{};
    return value;
}

// Refuses infinities and NaN as well as other JSON types, so the float, integer and colour readers
// built on it start from a finite number.
double numberOf(const json& value)
{
    if (!value.is_number())
        throw Malformed{};
    const double number = value.get<double>();
    if (!std::isfinite(number))
        throw Malformed{};
    return number;
}

float floatOf(const json& value)
{
    const double number = numberOf(value);
    // Must precede the cast, since converting a double beyond float's range is undefined. 1e39 is
    // finite as a double and is refused here.
    if (std::fabs(number) > double(std::numeric_limits<float>::max()))
        throw Malformed{};
    return float(number);
}

// Integers are read by truncation toward zero, and must fit.
int32_t intOf(const json& value)
{
    // Truncating before the range test lets 2147483647.9 through as 2147483647.
    const double number = std::trunc(numberOf(value));
    if (number < double(std::numeric_limits<int32_t>::min()) || number > double(std::numeric_limits<int32_t>::max()))
        throw Malformed{};
    return int32_t(number);
}

// Reads a packed 32-bit colour with alpha in the top byte, written as a plain number: 4278190080
// is opaque black.
SkColor colourOf(const json& value)
{
    const double number = std::trunc(numberOf(value));
    if (number < 0 || number > double(std::numeric_limits<uint32_t>::max()))
        throw Malformed{};
    return SkColor(number);
}

SkPoint pointOf(const json& value)
{
    const json& point = arrayOf(value, 2);
    return {floatOf(point[0]), floatOf(point[1])};
}

// The shadow's alpha byte: ties round to even, as the colour arithmetic does everywhere.
uint32_t alphaByte(float alpha)
{
    if (alpha <= 0)
        return 0;
    if (alpha >= 1)
        return 255;
    return uint32_t(std::nearbyint(alpha * 255.0f));
}

// Accepts ["f", colour] for a flat fill and ["g", [[colour, point], [colour, point]]] for a linear
// gradient, whose stops after the second are ignored. Another kind string sets no fill but does
// not reject the element.
void readFill(const json& fill, KeDrawingData::Element& element)
{
    const json& kind = itemAt(fill, 0);
    if (!kind.is_string())
        throw Malformed{};
    const std::string& kindText = kind.get_ref<const std::string&>();
    if (kindText == "f")
    {
        element.fillColour = colourOf(itemAt(fill, 1));
    }
    else if (kindText == "g")
    {
        const json& stops = arrayOf(itemAt(fill, 1), 2);
        SkPoint points[2];
        SkColor colours[2];
        for (size_t i = 0; i < 2; ++i)
        {
            const json& stop = arrayOf(stops[i], 2);
            colours[i] = colourOf(stop[0]);
            points[i] = pointOf(stop[1]);
        }
        // Null positions put the two colours at the two points, and clamping extends the end
        // colours beyond them.
        element.fillShader = SkGradientShader::MakeLinear(points, colours, nullptr, 2, SkTileMode::kClamp, 0, nullptr);
    }
}

// A missing key leaves its fields as they were, while a malformed one throws and so loses the
// whole element. Fill has to be read before shadow, which overrides part of it.
void readVariant(const json& variant, KeDrawingData::Element& element)
{
    if (!variant.is_object())
        throw Malformed{};
    if (const auto fill = variant.find("fill"); fill != variant.end())
        readFill(*fill, element);
    if (const auto stroke = variant.find("stroke"); stroke != variant.end())
    {
        // The document gives colour first and width second, the reverse of Stroke's initialiser.
        const json& values = arrayOf(*stroke, 2);
        element.stroke = KeDrawingData::Stroke{floatOf(values[1]), colourOf(values[0])};
    }
    if (const auto dash = variant.find("dash"); dash != variant.end())
    {
        const json& values = arrayOf(*dash, 2);
        const json& intervalValues = arrayOf(values[0], 0);
        std::vector<float> intervals;
        intervals.reserve(intervalValues.size());
        for (const json& interval : intervalValues)
            intervals.push_back(floatOf(interval));
        // Skia returns a null effect for an empty or odd-sized interval list, and the stroke then
        // comes out solid.
        element.pathEffect = SkDashPathEffect::Make(intervals.data(), int(intervals.size()), floatOf(values[1]));
    }
    if (const auto shadow = variant.find("shadow"); shadow != variant.end())
    {
        const json& values = arrayOf(*shadow, 4);
        const int32_t radius = intOf(values[0]);
        const float alpha = floatOf(values[1]);
        const json& clip = arrayOf(values[2], 4);
        element.shadowClip = {intOf(clip[0]), intOf(clip[1]), intOf(clip[2]), intOf(clip[3])};
        // The separate alpha replaces whatever alpha the packed colour carries.
        element.shadow = KeDrawingData::Shadow{SkColorSetA(colourOf(values[3]), alphaByte(alpha)), radius, 0, 0};
        // Removes a flat fill read above. A gradient stays, because it is held in fillShader, and
        // is painted before the shadow.
        element.fillColour = 0;
    }
}

SkPath readPath(const json& element, const json& pointList)
{
    const json& pointValues = arrayOf(pointList, 0);
    std::vector<SkPoint> points;
    points.reserve(pointValues.size());
    for (const json& point : pointValues)
        points.push_back(pointOf(point));

    std::vector<uint8_t> verbs;
    if (const auto verbValues = element.find("sk_verbs"); verbValues != element.end())
    {
        verbs.reserve(arrayOf(*verbValues, 0).size());
        for (const json& verb : *verbValues)
        {
            if (!verb.is_number_integer())
                throw Malformed{};
            const int64_t value = verb.get<int64_t>();
            // Checked before narrowing to a byte, where 256 would wrap round to verb 0.
            if (value < 0 || value > 255)
                throw Malformed{};
            verbs.push_back(uint8_t(value));
        }
    }
    // SkPath::Make checks the verbs against the point count before reading any point.
    return SkPath::Make(points.data(), int(points.size()), verbs.data(), int(verbs.size()), nullptr, 0,
                        SkPathFillType::kWinding, false);
}

// Whether the element stays for this set of hidden parameters.
bool shownFor(const json& element, const std::set<int>& hiddenParameters)
{
    // A value that is not an object has no such key, so it counts as shown here and is then
    // refused by readElement.
    const auto listed = element.find("hideIfParametersVisible");
    if (listed == element.end())
        return true;
    // Every listed parameter must be hidden for the element to stay. With [3, 5] listed and only 3
    // hidden, the lookup of 5 fails and the element is left out; an empty list keeps it.
    for (const json& index : arrayOf(*listed, 0))
    {
        if (!index.is_number_integer())
            throw Malformed{};
        const int64_t value = index.get<int64_t>();
        // The range test comes before the cast to int; an index that no int can hold cannot be in
        // the set and counts as visible.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()
            || hiddenParameters.count(int(value)) == 0)
            return false;
    }
    return true;
}

KeDrawingData::Element readElement(const json& e, const std::string& variantName)
{
    if (!e.is_object())
        throw Malformed{};
    KeDrawingData::Element element;
    // The named variant replaces "default" entirely. Nothing is merged, so a variant holding only
    // a stroke does not take over the default's fill.
    if (const auto variant = e.find(variantName); variant != e.end())
        readVariant(*variant, element);
    else if (const auto fallback = e.find("default"); fallback != e.end())
        readVariant(*fallback, element);

    // Dash and shake share pathEffect, so a shake read here replaces the variant's dash.
    if (const auto shake = e.find("shake"); shake != e.end())
    {
        const json& values = arrayOf(*shake, 2);
        element.pathEffect = SkDiscretePathEffect::Make(floatOf(values[0]), floatOf(values[1]), 0);
    }
    // A third of the document's value becomes the sigma: 6 gives 2. For a sigma of zero or less
    // Skia returns no filter, and the element is drawn sharp.
    if (const auto blur = e.find("blur"); blur != e.end())
        element.maskFilter = SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, floatOf(itemAt(*blur, 0)) / 3.0f, true);
    if (const auto points = e.find("sk_pts"); points != e.end())
        element.path = readPath(e, *points);
    if (const auto bounds = e.find("bounds"); bounds != e.end())
    {
        // The order is x, y, width, height, as getBounds reads it. The values are taken as given
        // and not compared with the path.
        const json& values = arrayOf(*bounds, 4);
        for (size_t i = 0; i < 4; ++i)
            element.bounds[i] = floatOf(values[i]);
    }
    return element;
}
} // namespace

// Elements are kept in document order, which is also their painting order. An entry that is an
// object is walked by its values, and one of another type gives an empty drawing.
KeDrawingData::Drawing KeDrawingData::makeDrawing(const json& entry, const std::string& variant,
                                                  const std::set<int>& hiddenParameters) const
{
    Drawing drawing;
    if (!entry.is_array() && !entry.is_object())
        return drawing;
    for (const json& e : entry)
    {
        try
        {
            if (!shownFor(e, hiddenParameters))
                continue;
            drawing.elements.push_back(readElement(e, variant));
        }
        catch (const Malformed&)
        {
            // Left out whole; the rest of the drawing stays.
        }
        catch (const std::exception&)
        {
            // Out of memory for one element (or a JSON access we did not foresee): leave it out too.
        }
    }
    return drawing;
}
