#pragma once
// A parameter's default in its own units: the default preset's stored
// normalised value converted and clamped to the table range, when the preset
// holds one (and it is finite), else the table default.

#include <optional>

float parameterDefaultPlain(int index, std::optional<float> storedNormalised);
