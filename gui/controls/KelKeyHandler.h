#pragma once
// The key listener every control adds to itself: turns JUCE's key-pressed and
// key-state callbacks into keyDown and keyUp calls with a map of the keys held
// (so a key-up always reaches the control that saw the key-down, and repeats
// are told apart from first presses). Message thread only; the handler owns
// its held-key map.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>

class KelKeyHandler : public juce::KeyListener
{
public:
    struct HeldKey
    {
        juce::KeyPress key;
        int64_t eventTime = 0;  // ms; the release time once the key-up is reported
        int64_t pressTime = 0;  // ms
        bool isRepeat = false;  // the key was already held (auto-repeat)
        juce::Component* origin = nullptr;
    };

    bool keyPressed(const juce::KeyPress& key, juce::Component* origin) override;
    bool keyStateChanged(bool isKeyDown, juce::Component* origin) override;

    virtual bool keyDown(const HeldKey&) { return false; }
    virtual bool keyUp(const HeldKey&) { return false; }
    // Whether a key event from origin is meant for this handler.
    virtual bool isKeyTarget(juce::Component* origin);

    // Reports a key-up for every held key (with the time now) and empties the map.
    void releaseAllKeys();
    // Forgets the held keys without reporting them (focus gained).
    void dropHeldKeys();

    bool swallowRepeats = false;
    const std::map<int, HeldKey>& heldKeys() const { return mHeldKeys; }

protected:
    // Whether a key code is still down; the system's key state, replaceable in tests.
    virtual bool isKeyCurrentlyDown(int keyCode) const { return juce::KeyPress::isKeyCurrentlyDown(keyCode); }

private:
    bool mReset = false;
    std::map<int, HeldKey> mHeldKeys;
};
