#pragma once
// Binds characters the X display's keyboard map lacks to spare key codes for
// as long as the object lives, so that a key-typing tool finds them in the
// map and sends their keys as a keyboard would, instead of lending a key code
// for each press and taking it back before the window has looked the press
// up. Restores the spare codes on destruction. Message thread of a test
// program; Xlib stays out of this header (its macros clash with test names).

#include <cstdint>
#include <vector>

struct _XDisplay;

class HeldKeyboardKeys
{
public:
    explicit HeldKeyboardKeys(const std::vector<uint32_t>& codePoints);
    ~HeldKeyboardKeys();
    HeldKeyboardKeys(const HeldKeyboardKeys&) = delete;
    HeldKeyboardKeys& operator=(const HeldKeyboardKeys&) = delete;

    // False without a display or without enough spare key codes.
    bool held() const { return !mCodes.empty(); }

private:
    _XDisplay* mDisplay = nullptr;
    std::vector<int> mCodes;
};
