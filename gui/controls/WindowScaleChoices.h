#pragma once
// The window's preset scales (80, 100, 120, 140 and 200 %) and, for the
// current scale and the host's width limits, whether a larger or a smaller
// one fits and which are the neighbours of the nearest one. Pure; any thread.

#include <cstdint>

struct ZoomSteps
{
    bool canZoomIn = false;
    bool canZoomOut = false;
    float zoomOutPercent = 100;
    float zoomInPercent = 100;
};

ZoomSteps getZoomSteps(int currentPercent, unsigned minWidth, unsigned maxWidth, unsigned baseWidth);
