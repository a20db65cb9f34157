/*
 * Pairs each accepted key press with a later release. keyPressed offers the key to keyDown and
 * enters it in mHeldKeys if it is accepted; keyStateChanged looks for held codes that are no
 * longer down and passes them to keyUp. Both ignore events from other components. mReset tells
 * keyPressed that the map was emptied while keyDown ran, so the key is not entered again after
 * that.
 */
#include "KelKeyHandler.h"

#include <utility>
#include <vector>

namespace
{
int64_t nowMs() { return juce::Time::currentTimeMillis(); }
} // namespace

bool KelKeyHandler::isKeyTarget(juce::Component* origin)
{
    return origin != nullptr && dynamic_cast<KelKeyHandler*>(origin) == this;
}

bool KelKeyHandler::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (!isKeyTarget(origin))
        return false;
    HeldKey held{key, nowMs(), nowMs(), false, origin};
    if (mHeldKeys.count(key.getKeyCode()) != 0)
    {
        if (swallowRepeats)
            return true;
        held.isRepeat = true;
    }
    mReset = false;
    if (!keyDown(held))
        return false;
    if (mReset)
        return true;
    mHeldKeys[key.getKeyCode()] = held;
    return true;
}

bool KelKeyHandler::keyStateChanged(bool isKeyDown, juce::Component* origin)
{
    if (!isKeyTarget(origin) || isKeyDown)
        return false;
    bool handled = false;
    for (auto it = mHeldKeys.begin(); it != mHeldKeys.end();)
    {
        if (isKeyCurrentlyDown(it->first))
        {
            ++it;
            continue;
        }
        HeldKey released = it->second;
        it = mHeldKeys.erase(it);
        released.eventTime = nowMs();
        // keyUp stands first so that an earlier handled release cannot short-circuit the call.
        handled = keyUp(released) || handled;
    }
    return handled;
}

void KelKeyHandler::releaseAllKeys()
{
    mReset = true;
    // The map is emptied before the calls, so a keyUp that comes back into this handler finds no
    // held keys and reports none twice.
    std::map<int, HeldKey> released = std::exchange(mHeldKeys, {});
    for (auto& [code, held] : released)
    {
        held.eventTime = nowMs();
        keyUp(held);
    }
}

void KelKeyHandler::dropHeldKeys()
{
    mHeldKeys.clear();
    mReset = true;
}
