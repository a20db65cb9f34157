/*
 * Turns one row of the parameter table into the description of its LV2 port. The value texts
 * decide the kind of control first; the unit and the whole-step check matter only for a port that
 * is neither a switch nor a choice.
 */
#include "Lv2PortLayout.h"

#include "ParameterTable.h"

#include <stdexcept>

namespace
{
// Value kinds of the parameter table.
constexpr int32_t percentKind = 1;
constexpr int32_t decibelKind = 4;
constexpr int32_t hertzKind = 5;
constexpr int32_t slopeKind = 11;

std::optional<Lv2Unit> unitOf(const ParameterSpec& spec)
{
    switch (spec.valueKind)
    {
    case hertzKind:
        return Lv2Unit{"hertz", "Hz", "%.0f Hz"};
    case decibelKind:
        return Lv2Unit{"decibels", "dB", "%.1f dB"};
    case percentKind:
        return Lv2Unit{"percent", "%", "%.0f%%"};
    case slopeKind:
        return Lv2Unit{"decibels per octave", "dB/oct", "%.1f dB/oct"};
    default:
        return std::nullopt;
    }
}
} // namespace

Lv2ParameterPort lv2ParameterPort(int index)
{
    if (!isParameterIndex(index))
        throw std::out_of_range("no parameter port for this index");
    const ParameterSpec& spec = parameterTable[size_t(index)];

    Lv2ParameterPort port;
    port.index = Lv2Port::forParameter(index);
    port.symbol = "p" + std::to_string(index);
    port.name = spec.name;
    port.minimum = spec.minValue;
    port.maximum = spec.maxValue;
    port.defaultValue = spec.defaultValue;
    port.automatable = spec.discreteKind != 2;
    port.logarithmic = spec.scaleKind == 1;

    // Whole steps everywhere: a finer step below ten (Master Mix takes 7.5 %)
    // makes a port that is not lv2:integer.
    const bool whole = spec.resolution.denominator != 0 && spec.resolution.numerator % spec.resolution.denominator == 0
                       && spec.extraDecimalBelowTen == 0;
    // Two texts alone do not make a switch: with another step count the port stays continuous and
    // its texts are not passed on.
    if (spec.valueTexts.size() == 2 && spec.stepCount == 2.0f)
    {
        port.kind = Lv2ControlKind::toggle;
        port.integer = true;
    }
    else if (spec.valueTexts.size() > 2)
    {
        port.kind = Lv2ControlKind::choice;
        port.integer = true;
        // The texts label values one apart, starting from the minimum: with minimum 0, the third
        // text belongs to 2.
        for (size_t k = 0; k < spec.valueTexts.size(); ++k)
            port.scalePoints.push_back({spec.minValue + float(k), spec.valueTexts[k]});
    }
    else
    {
        // A resolution of 2/1 leaves no remainder and counts as whole, 1/2 does not; a zero
        // denominator is ruled out before the division.
        port.integer = whole;
        port.unit = unitOf(spec);
    }
    return port;
}
