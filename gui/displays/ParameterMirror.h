#pragma once
// The display's copies of the 24 parameter values: the newest normalised and
// plain values with their per-frame changed/up/down flags, and the same
// smoothed over the value transition, which the elements read through two
// views. Each frame consumes the editor's value pairs once.
//
// Threads: the render thread only (the pairs it reads are atomics). Owned by
// the display scene; the views point into this object, so it never moves.

#include "ParameterPairs.h"
#include "ValueTransition.h"

#include <array>
#include <vector>

// One parameter seen by an element: the value and its three flags of this frame.
struct ParameterView
{
    const float* value = nullptr;
    const bool* changed = nullptr;
    const bool* wentUp = nullptr;
    const bool* wentDown = nullptr;
};

// The plain value of a normalised one without display snapping, for values in
// the middle of a smoothing run.
float unsnappedNormalisedToPlain(int index, float normalised);

class ParameterMirror
{
public:
    ParameterMirror();
    ParameterMirror(const ParameterMirror&) = delete;
    ParameterMirror& operator=(const ParameterMirror&) = delete;

    // One frame's update; newValues says the editor flagged a change since the
    // last frame. Returns true when the settled signal is due.
    bool update(bool newValues, ParameterPairs& pairs);

    ValueTransition transition;
    bool firstUpdate = true;

    std::array<float, displayParameterCount> targetValues{};
    std::array<float, displayParameterCount> smoothedValues{};
    std::array<float, displayParameterCount> plainValues{};
    std::array<float, displayParameterCount> smoothedPlainValues{};
    std::array<bool, displayParameterCount> changed{};
    std::array<bool, displayParameterCount> smoothedChanged{};
    std::array<bool, displayParameterCount> wentUp{};
    std::array<bool, displayParameterCount> smoothedWentUp{};
    std::array<bool, displayParameterCount> wentDown{};
    std::array<bool, displayParameterCount> smoothedWentDown{};

    std::vector<ParameterView> parameterViews;
    std::vector<ParameterView> smoothedParameterViews;

private:
    void apply(int index, float value);
    void smooth();
};
