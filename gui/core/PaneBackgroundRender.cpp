/*
 * Paints a component tree into an image while holding the message manager's lock.
 */
#include "PaneBackgroundRender.h"

bool renderComponentToFrameBuffer(juce::Component& component, juce::Image& image, float scale,
                                  const juce::MessageManager::Lock& messageLock)
{
    if (!image.isValid())
        return false;
    const juce::MessageManager::Lock::ScopedTryLockType lock(messageLock);
    if (!lock.isLocked())
        return false;
    juce::Graphics g(image);
    // Turns component units into pixels: at 1.5, a width of 200 covers 300.
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, false);
    return true;
}
