/*
 * Turns a stored normalised default into a plain value inside the table range.
 */
#include "ParameterDefaults.h"

#include "ParameterConversions.h"
#include "ParameterTable.h"

#include <cmath>

float parameterDefaultPlain(int index, std::optional<float> storedNormalised)
{
    const auto& spec = parameterSpec(index);
    if (!storedNormalised.has_value() || !std::isfinite(*storedNormalised))
        return spec.defaultValue;
    const float plain = normalisedToPlain(index, *storedNormalised);
    // Written as a negated comparison so a NaN from the conversion also yields the minimum.
    if (!(plain > spec.minValue))
        return spec.minValue;
    return plain >= spec.maxValue ? spec.maxValue : plain;
}
