/*
 * Folds a base frame rate and its pull-down and drop flags into one code.
 */
#include "HostTransport.h"

int frameRateCode(const juce::AudioPlayHead::FrameRate& rate)
{
    const bool drop = rate.isDrop();
    const bool pullDown = rate.isPullDown();
    switch (rate.getBaseRate())
    {
    case 24: return pullDown ? 1 : 2;
    case 25: return 3;
    // 29.97 drop has base 30 with both flags and gives 5; plain 30 gives 6.
    case 30: return pullDown ? (drop ? 5 : 4) : (drop ? 7 : 6);
    case 48: return pullDown ? 8 : 9;
    case 50: return 10;
    case 60: return pullDown ? (drop ? 12 : 11) : (drop ? 14 : 13);
    case 100: return 15;
    case 120: return pullDown ? (drop ? 17 : 16) : (drop ? 19 : 18);
    default: return 0;
    }
}
