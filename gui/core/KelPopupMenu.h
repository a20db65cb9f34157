#pragma once
// Custom popup-menu items: a section header in the header style, an item
// hosting a live child component (figures that change while the menu is
// open), and an item that shows a vector drawing beside the standard item
// drawing. All are drawn by the shared look and feel through the raster
// bridge and owned by the menu through the framework's reference count.
//
// Threads: message thread only (menus, timers and painting).

#include "KeDrawingData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct KelPopupMenu
{
    class Header : public juce::PopupMenu::CustomComponent
    {
    public:
        // Not triggered automatically; its component name is the text.
        explicit Header(const juce::String& text);

        // Never highlighted, bold, no icon; nothing under another look and feel.
        void paint(juce::Graphics& g) override;
        // Longest line + 34 by text height + 7; unchanged under another look and feel.
        void getIdealSize(int& idealWidth, int& idealHeight) override;
    };

    class CustomComponent : public juce::PopupMenu::CustomComponent, private juce::Timer
    {
    public:
        // Asks for the content's current size, shows the content at its own
        // position and repaints every repaintIntervalMs.
        CustomComponent(std::unique_ptr<juce::Component> content, int dismissDelayMs, int repaintIntervalMs);
        ~CustomComponent() override;

        // The highlight only; the content paints itself on top.
        void paint(juce::Graphics& g) override;
        void getIdealSize(int& idealWidth, int& idealHeight) override;
        // Closes every open menu dismissDelayMs after a press (never for 0).
        void mouseDown(const juce::MouseEvent&) override;

    private:
        void timerCallback() override;

        std::unique_ptr<juce::Component> mContent;
        int mIdealWidth;
        int mIdealHeight;
        int mDismissDelayMs;
    };

    // Adds a header item (id -1, no submenu) named text.
    static void addHeader(juce::PopupMenu& menu, const juce::String& text);

    // Call when a menu shown for a component has closed. An open menu takes
    // the desktop's keyboard focus into its own window (when clicked, or when
    // its owner's window is focused), and closing it gives that focus to no
    // window; when the owner's window got it back later, at the next click,
    // the framework would hand the keyboard to whatever had it before the
    // menu, over the control that click focused. So the window takes it back
    // now, unless another application has it (a menu closed with Escape has
    // gone from the screen before this runs, and its focus with it: then the
    // focus is with no window, which is not another application's).
    static void regainWindowFocus(juce::Component& inWindow);
};

class KelDrawableCustomComponent : public juce::PopupMenu::CustomComponent
{
public:
    KelDrawableCustomComponent(const juce::PopupMenu::Item& item, const KeDrawingData::Drawing& drawing,
                               const KeDrawingData::Drawing& highlightedDrawing);

    // The standard item drawing, then the drawing (or its highlighted form)
    // where a text item's text starts (20 units to the right), clear of the tick.
    void paint(juce::Graphics& g) override;
    // ceil(drawing right) + 20 by ceil(drawing bottom).
    void getIdealSize(int& idealWidth, int& idealHeight) override;

private:
    juce::PopupMenu::Item mItem;
    KeDrawingData::Drawing mDrawing;
    KeDrawingData::Drawing mHighlightedDrawing;
};
