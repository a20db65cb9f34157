/*
 * Takes key codes that have no keysym at all, writes one wanted character to each, and clears them
 * again in the destructor. The list of codes is filled only after every change has been sent, so
 * an early return leaves it empty and the destructor then has nothing to undo.
 */
#include "HeldKeyboardKeys.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace
{
// The keysym of a Unicode character: Latin-1 has its own, the rest are
// 0x01000000 + the code point.
KeySym keysymOf(uint32_t codePoint) { return codePoint < 0x100 ? KeySym(codePoint) : KeySym(0x01000000u + codePoint); }
} // namespace

HeldKeyboardKeys::HeldKeyboardKeys(const std::vector<uint32_t>& codePoints) : mDisplay(XOpenDisplay(nullptr))
{
    if (mDisplay == nullptr || codePoints.empty())
        return;
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(mDisplay, &low, &high);
    KeySym* map = XGetKeyboardMapping(mDisplay, KeyCode(low), high - low + 1, &perCode);
    if (map == nullptr)
        return;
    std::vector<int> spare;
    for (int code = high; code >= low && spare.size() < codePoints.size(); --code)
    {
        // The map holds perCode keysyms per code, starting at low: with low 8 and perCode 7, code
        // 10 begins at index 14.
        const KeySym* syms = map + (code - low) * perCode;
        if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
            spare.push_back(code);
    }
    XFree(map);
    if (spare.size() < codePoints.size())
        return;
    for (size_t i = 0; i < codePoints.size(); ++i)
    {
        // Filling both the plain and the shifted level gives the same character whether or not
        // Shift is down.
        KeySym both[2] = {keysymOf(codePoints[i]), keysymOf(codePoints[i])};
        XChangeKeyboardMapping(mDisplay, spare[i], 2, both, 1);
    }
    // Waits until the server has handled the changes, so the new map is in force when the
    // constructor returns.
    XSync(mDisplay, False);
    mCodes = std::move(spare);
}

HeldKeyboardKeys::~HeldKeyboardKeys()
{
    if (mDisplay == nullptr)
        return;
    for (int code : mCodes)
    {
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(mDisplay, code, 2, none, 1);
    }
    XSync(mDisplay, False);
    XCloseDisplay(mDisplay);
}
