/*
 * Filters the preset scales by the window width they would give, then picks the neighbours of the
 * kept scale nearest to the current percentage.
 */
#include "WindowScaleChoices.h"

#include <cstdlib>
#include <vector>

ZoomSteps getZoomSteps(int currentPercent, unsigned minWidth, unsigned maxWidth, unsigned baseWidth)
{
    struct Step
    {
        int percent;
        float factor;
    };
    static constexpr Step steps[] = {{80, 0.8f}, {100, 1.0f}, {120, 1.2f}, {140, 1.4f}, {200, 2.0f}};

    std::vector<int> kept;
    for (const Step& step : steps)
    {
        const float width = step.factor * float(baseWidth);
        if (width >= float(minWidth) && width <= float(maxWidth))
            kept.push_back(step.percent);
    }
    ZoomSteps result;
    if (kept.empty())
        return result;

    result.canZoomIn = currentPercent < kept.back();
    result.canZoomOut = kept.front() < currentPercent;
    size_t nearest = 0;
    // The strict comparison keeps the smaller scale on a tie: 110 is 10 away from both 100 and
    // 120, so with all presets kept 100 is nearest and the neighbours are 80 and 120.
    for (size_t i = 1; i < kept.size(); ++i)
        if (std::abs(kept[i] - currentPercent) < std::abs(kept[nearest] - currentPercent))
            nearest = i;
    result.zoomOutPercent = float(kept[nearest == 0 ? 0 : nearest - 1]);
    result.zoomInPercent = float(kept[nearest + 1 < kept.size() ? nearest + 1 : nearest]);
    return result;
}
