#pragma once
// Mouse and wheel events for the scroll bar and viewport tests: a press,
// drag or wheel at a point of a component, with modifier keys. Message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace scrolltest
{
inline juce::MouseEvent at(juce::Component& c, juce::Point<int> p, int keys = 0)
{
    const auto pf = p.toFloat();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pf, juce::ModifierKeys(keys),
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                            juce::Time(1000), pf, juce::Time(1000), 1, false);
}

inline juce::MouseWheelDetails wheel(float deltaX, float deltaY)
{
    juce::MouseWheelDetails details{};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}
} // namespace scrolltest
