// A window for looking at the shared look and feel on a real X display: it
// opens a popup menu with headers, separators, ticks, a submenu, a disabled
// item and the language names in their own scripts, and carries a tooltip
// client for the tooltip window. Run under xvfb with /work/shared/tools/xshot.
//
//   mrv_lookfeel_showcase [--dark] [--scale PERCENT] [--no-menu] [--seconds N]
#include "KelFocusRing.h"
#include "KelLookAndFeel.h"
#include "KelPopupMenu.h"
#include "KelTooltipWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "BareXDisplay.h"

namespace
{
// A plain panel with a tip, filled with the palette's panel colour.
class TipPanel : public juce::Component, public juce::SettableTooltipClient
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
        g.setColour(findColour(juce::PopupMenu::textColourId));
        g.drawText("hover for the tip", getLocalBounds(), juce::Justification::centred);
    }
};

juce::PopupMenu makeMenu()
{
    juce::PopupMenu menu;
    KelPopupMenu::addHeader(menu, "Language");
    const char* languages[] = {"English", "한국어", "日本語", "Português", "Français", "Italiano",
                               "Español", "العربية", "简体中文", "繁體中文", "עברית"};
    int id = 100;
    for (const char* name : languages)
    {
        juce::PopupMenu::Item item(juce::String::fromUTF8(name));
        item.itemID = id;
        item.isTicked = id == 102;
        menu.addItem(item);
        ++id;
    }
    menu.addSeparator();
    KelPopupMenu::addHeader(menu, "Settings");
    menu.addItem(1, "Preferences");
    menu.addItem(2, "MIDI Learn", true, true);
    menu.addItem(3, "Reset Meters", false);
    juce::PopupMenu sizes;
    for (int percent : {80, 100, 120, 140, 200})
        sizes.addItem(200 + percent, juce::String(percent) + " %", true, percent == 100);
    menu.addSubMenu("Window Size", sizes);
    menu.addSeparator();
    menu.addItem(4, "Copy as URL");
    menu.addItem(5, "User Manual");
    return menu;
}
} // namespace

int main(int argc, char** argv)
{
    bool dark = false, showMenu = true;
    int scale = 100, seconds = 20;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        if (arg == "--dark")
            dark = true;
        else if (arg == "--no-menu")
            showMenu = false;
        else if (arg == "--scale" && i + 1 < argc)
            scale = juce::String(argv[++i]).getIntValue();
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = juce::String(argv[++i]).getIntValue();
    }

    const BareXDisplay display;
    juce::ScopedJuceInitialiser_GUI juce;
    auto lookAndFeel = KelLookAndFeelWrapper::getInstance();
    lookAndFeel->mLookAndFeel.setTheme(dark ? 1 : 0);
    lookAndFeel->mLookAndFeel.mScalePercent = scale;
    juce::Desktop::getInstance().setGlobalScaleFactor(float(scale) / 100.0f);
    {
        KelTooltipWindow tooltips;
        juce::DocumentWindow window("Lookfeel Showcase", juce::Colour(0xff808080), 0, true);
        auto* panel = new TipPanel();
        panel->setTooltip(juce::String::fromUTF8("Low Cut: 24 dB/oct · double-click to reset"));
        panel->setSize(420, 300);
        window.setContentOwned(panel, true);
        window.setTopLeftPosition(40, 40);
        window.setVisible(true);

        if (showMenu)
            juce::Timer::callAfterDelay(500, [panel] {
                makeMenu().showMenuAsync(juce::PopupMenu::Options()
                                             .withTargetComponent(panel)
                                             .withTargetScreenArea(panel->getScreenBounds().withSize(1, 1))
                                             .withMinimumWidth(30));
            });
        juce::Timer::callAfterDelay(seconds * 1000, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
        juce::MessageManager::getInstance()->runDispatchLoop();
        juce::PopupMenu::dismissAllActiveMenus();
    }
    return 0;
}
