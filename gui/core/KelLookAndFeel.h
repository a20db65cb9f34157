#pragma once
// The one look and feel of the plug-in's interface: it owns the colour
// palette (light or dark), registers every palette entry with the
// framework's colour system, and draws tooltips and popup-menu items with the
// 2D layer in the framework's fonts. It is installed as the framework's
// default look and feel, so the tooltip window and popup menus use it.
//
// Threads: message thread, except that palette colours may be read from any
// thread (painters on the render thread) while setTheme runs.
// Ownership: one instance per process, owned by KelLookAndFeelWrapper, which
// every open editor and every component Scaffold holds by shared pointer;
// the last holder to let go removes it from the framework and destroys it.

#include "KelPalette.h"
#include "KelTextCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <string>

class SkCanvas;
class KelControl;

// What a look and feel tells a parameter control (KelControl::LookAndFeelMethods).
class KelControlLookAndFeelMethods
{
public:
    virtual ~KelControlLookAndFeelMethods() = default;
    // The control's colour: its parameter's accent in the current theme.
    virtual juce::Colour getControlColour(const KelControl& control) const = 0;
};

class KelLookAndFeel : public juce::LookAndFeel_V4, public KelControlLookAndFeelMethods
{
public:
    KelLookAndFeel();
    ~KelLookAndFeel() override;

    // 1 dark, any other value light. Replaces the theme colours and registers
    // the whole palette with the framework again; repaints nothing.
    void setTheme(int theme);
    int getTheme() const { return mTheme.load(); }
    const KelPalette& palette() const { return mPalette; }

    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;

    // The accent colour of the control's parameter in the current theme, opaque.
    juce::Colour getControlColour(const KelControl& control) const override;
    // The same by parameter index; an index outside 0 … 23 throws
    // std::out_of_range "array::at".
    juce::Colour accentColourOf(int parameterIndex) const;

    // Tooltips: placed beside the pointer inside the parent area (which is
    // taken at the window scale), drawn as the text on a plain background.
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;

    // Popup-menu items: measured and drawn by measureMenuItem and paintMenuItem.
    void drawPopupMenuItemWithOptions(juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                              int& idealWidth, int& idealHeight,
                                              const juce::PopupMenu::Options&) override;

    // One item (or a section header) in area: highlight, tick, submenu arrow,
    // icon glyph and text. Image and shortcut text are not drawn.
    void paintMenuItem(SkCanvas* canvas, const juce::Rectangle<int>& area, bool isHighlighted,
                       const juce::PopupMenu::Item& item, bool isHeader);
    void measureMenuItem(const juce::String& text, bool isSeparator, int& idealWidth, int& idealHeight,
                         const juce::PopupMenu::Options& options, bool isHeader);
    // Where an item's text starts, from the item's left edge: past the border,
    // the inset and the tick's column.
    static int menuTextLeft(int itemWidth, bool isHeader);
    // The icon glyph (UTF-8) of a menu text, empty for none and for headers.
    static std::string menuIconGlyph(const std::string& text, bool isHeader);

    // The editor's window scale in percent; only tooltip placement reads it.
    std::atomic<int> mScalePercent{0};

    TextCache& tooltipTextCache() { return mTooltipTextCache; }
    TextCache& menuTextCache() { return mMenuTextCache; }

private:
    void registerPaletteWithFramework();

    std::atomic<int> mTheme{0};
    TextCache mTooltipTextCache{2};
    TextCache mMenuTextCache{20};
    KelPalette mPalette;
};

class KelLookAndFeelWrapper
{
public:
    // Builds the look and feel and makes it the framework's default.
    KelLookAndFeelWrapper();
    // Clears the framework's default first, so no window refers to a
    // destroyed look and feel.
    ~KelLookAndFeelWrapper();
    KelLookAndFeelWrapper(const KelLookAndFeelWrapper&) = delete;
    KelLookAndFeelWrapper& operator=(const KelLookAndFeelWrapper&) = delete;

    // The process-wide instance, built on demand; the same one while any
    // holder keeps it. Any thread (a spin lock orders concurrent callers),
    // though building it belongs on the message thread.
    static std::shared_ptr<KelLookAndFeelWrapper> getInstance();

    KelLookAndFeel mLookAndFeel;
};
