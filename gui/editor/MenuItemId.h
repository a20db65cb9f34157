#pragma once
// Popup-menu item ids of the window's menus: a command item carries the
// Cantor pairing of its command number k and argument j, so one int names
// both; headers and items that act on their own carry -1. Pure functions,
// any thread.

#include <cmath>
#include <optional>

inline constexpr int ownActionItemId = -1;

constexpr int menuItemId(int command, int argument)
{
    return (command + argument) * (command + argument + 1) / 2 + argument;
}

struct MenuCommandChoice
{
    int command = 0;
    int argument = 0;
    friend bool operator==(const MenuCommandChoice&, const MenuCommandChoice&) = default;
};

// The command and argument of a chosen item; none for a dismissed menu, a
// header or an own-action item (result 0 or below) and for a command number
// outside 1 to 29. The square root is taken in single precision, as the ids
// of every menu item stay far below where that loses a unit.
inline std::optional<MenuCommandChoice> decodeMenuItemId(int result)
{
    if (result <= 0)
        return std::nullopt;
    const int d = int(std::floor((std::sqrt(float(8 * result + 1)) - 1.0f) * 0.5f));
    const int argument = result - d * (d + 1) / 2;
    const int command = d - argument;
    if (command <= 0 || command > 29)
        return std::nullopt;
    return MenuCommandChoice{command, argument};
}
