#pragma once
// Rules that tie one parameter's value to others while the user moves it: an
// exclusive partner is switched off when the parameter is switched on; an
// upper-bound (lower-bound) target is kept at or below (above) ratio times the
// parameter's value. The product's parameter table defines none of them.

#include <DspParameterInfo.h>

#include <array>
#include <vector>

struct ParameterLinkRule
{
    std::vector<int> exclusivePartners;
    int upperBoundTarget = -1; // -1: none
    int lowerBoundTarget = -1; // -1: none
    float ratio = -1.0f;       // k of the bound links; -1 when there is none

    // The upper-bound target when there is one, else the lower-bound target,
    // else the exclusive partners.
    std::vector<int> targets() const;

    // The value a target with snapped plain value v takes when this rule's
    // parameter holds the snapped plain value s; v when the rule does nothing.
    float apply(float s, float v) const;

    bool empty() const { return targets().empty(); }
};

using ParameterLinkRules = std::array<ParameterLinkRule, numParameters>;

// The product's rules, from its parameter table: no parameter has links.
const ParameterLinkRules& productParameterLinkRules();
