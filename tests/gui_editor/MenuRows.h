#pragma once
// Reads a JUCE popup menu back as one line per entry, so menu tests compare
// tables: "[Header]" (a header item with id -1), "---", or the text followed by " #id" for a command
// item, " off" when disabled, " tick" when ticked and " >" for a submenu.

#include <KelPopupMenu.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace mrvtest
{
inline std::vector<std::string> menuRows(const juce::PopupMenu& menu)
{
    std::vector<std::string> rows;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            rows.push_back("---");
            continue;
        }
        if (dynamic_cast<KelPopupMenu::Header*>(item.customComponent.get()) != nullptr)
        {
            rows.push_back("[" + item.text.toStdString() + "]" + (item.itemID == -1 ? "" : " ?"));
            continue;
        }
        std::string row = item.text.toStdString();
        if (item.itemID != 0)
            row += " #" + std::to_string(item.itemID);
        if (!item.isEnabled)
            row += " off";
        if (item.isTicked)
            row += " tick";
        if (item.subMenu != nullptr)
            row += " >";
        rows.push_back(row);
    }
    return rows;
}

// The submenu under the top-level entry with that text; null when none.
inline const juce::PopupMenu* submenuOf(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The item with that text (top level); null when none.
inline const juce::PopupMenu::Item* itemOf(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}
} // namespace mrvtest
