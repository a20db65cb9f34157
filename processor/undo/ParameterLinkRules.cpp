/*
 * Both evaluators test upper bound, lower bound and exclusive partners in that order, so apply()
 * computes for the same link that targets() lists.
 */
#include "ParameterLinkRules.h"

#include <algorithm>

std::vector<int> ParameterLinkRule::targets() const
{
    if (upperBoundTarget >= 0)
        return {upperBoundTarget};
    if (lowerBoundTarget >= 0)
        return {lowerBoundTarget};
    return exclusivePartners;
}

float ParameterLinkRule::apply(float s, float v) const
{
    // With ratio 0.5 and s = 4 the limit is 2: a v of 3 drops to 2, a v of 1 stays.
    if (upperBoundTarget >= 0)
        return std::min(v, ratio * s);
    if (lowerBoundTarget >= 0)
        return std::max(v, ratio * s);
    if (!exclusivePartners.empty())
        return s == 1.0f ? 0.0f : v;
    return v;
}

const ParameterLinkRules& productParameterLinkRules()
{
    static const ParameterLinkRules none{};
    return none;
}
