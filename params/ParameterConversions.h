#pragma once
// The three forms of a parameter value: normalised (0..1, what the host and the
// controls see), plain (the parameter's units, what the DSP receives) and
// snapped plain (rounded to the display precision and clamped to the range).
// Pure single-precision functions over constant tables: safe on any thread,
// the audio thread included.

// Raw normalised -> plain map; no snapping, no clamping; 0 for an index outside 0..23.
float convertToPlain(int index, float normalised);

// Raw plain -> normalised map, the inverse of convertToPlain; no clamping;
// 0 for an index outside 0..23.
float convertToNormalised(int index, float plain);

// The same map under the name the editor and the displays use.
inline float plainToNormalised(int index, float plain) { return convertToNormalised(index, plain); }

// The plain value rounded to the parameter's resolution (halves away from
// zero) and clamped to its range. NaN gives the minimum, +-inf the range ends.
// An index outside 0..23 gives 0.
float snapParameterValue(int index, float plain);

// snapParameterValue(convertToPlain(...)); 0 for an index outside 0..23.
float normalisedToPlain(int index, float normalised);
