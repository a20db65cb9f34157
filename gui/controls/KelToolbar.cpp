/*
 * Turns the rows of the task-button table into styled, labelled and placed buttons, kept in one
 * map by id. The constructor and each later rebuild go through the same buildButton, which creates
 * a button only for an empty slot and otherwise restyles the one that is there. Where a button has
 * two looks, index 0 is the dim one and index 1 the lit one, and state arrives as a selected
 * index. The zoom update also stores tooltip texts, which from then on take precedence over the
 * fixed ones, in rebuilds too.
 */
#include "KelToolbar.h"

#include "WindowScaleChoices.h"

#include "core/SkColor.h"

#include <cmath>
#include <cstdio>

namespace juce
{
namespace
{
constexpr int toolbarTextColourId = 0x3000005;
constexpr int32_t glyphFontId = 3, textFontId = 0;
constexpr uint32_t transparentWhite = 0x00ffffffu, white = 0xffffffffu;
constexpr int backgroundRectangle = 3, backgroundRounded = 1;

KelTextStyle centredStyle(int32_t fontId, uint32_t colour, float size)
{
    return KelTextStyle(fontId, colour, 1, 0xff111111u, 0, size);
}

// The strings are UTF-8 for private-use code points, which have no standard shape, so they make
// sense only with the glyph font. An id without a glyph gives an empty string, never null.
const char* glyphFor(KeTaskButtonId id)
{
    switch (id)
    {
    case TaskButton::undo: return "\xee\x84\x90";            // U+E110
    case TaskButton::redo: return "\xee\x84\x91";            // U+E111
    case TaskButton::previousPreset: return "\xee\xa0\x8a";  // U+E80A
    case TaskButton::nextPreset: return "\xee\xa0\x8b";      // U+E80B
    case TaskButton::preferences: return "\xee\x84\x84";     // U+E104
    case TaskButton::diagnostics: return "\xee\x84\x9e";     // U+E11E
    case TaskButton::manual: return "\xee\x84\x9b";          // U+E11B
    case TaskButton::language: return "\xee\x84\x9c";        // U+E11C
    case TaskButton::settingsUrl: return "\xee\x84\x9d";     // U+E11D
    case TaskButton::midiLearn: return "\xee\x84\xa0";       // U+E120
    case TaskButton::zoomIn: return "\xee\x88\xbb";          // U+E23B
    case TaskButton::zoomOut: return "\xee\x88\xba";         // U+E23A
    default: return "";
    }
}

// A scale as the zoom tooltips write it: one decimal, halves away from zero.
std::string scaleText(float percent)
{
    char text[32];
    // Rounding happens before printing because "%.1f" alone would turn the exact tie 1.25 into
    // 1.2. Here 125 gives 12.5, rounds to 13 and prints as 1.3x, while 124 prints as 1.2x.
    std::snprintf(text, sizeof text, "%.1fx", std::round(double(percent) / 10.0) / 10.0);
    return text;
}
} // namespace

KelToolbar::KelToolbar(int number) : toolbarNumber(number)
{
    // Building a button asks the virtual getTooltipText for its text. During construction that is
    // this class's version, so a derived class's override takes effect only at the next rebuild.
    for (const TaskButtonSpec& spec : taskButtonsOfToolbar(toolbarNumber))
        buildButton(spec.id);
}

std::string KelToolbar::getTooltipText(KeTaskButtonId id)
{
    switch (id)
    {
    case TaskButton::undo: return "Undo";
    case TaskButton::redo: return "Redo";
    case TaskButton::previousPreset: return "Prev Preset";
    case TaskButton::presets: return "Presets";
    case TaskButton::nextPreset: return "Next Preset";
    case TaskButton::compareA:
    case TaskButton::compareB: return "Toggle A/B";
    case TaskButton::preferences: return "Preferences";
    case TaskButton::diagnostics: return "Diagnostics";
    case TaskButton::manual: return "Manual";
    case TaskButton::language: return "Language";
    case TaskButton::settingsUrl: return "Settings URL";
    case TaskButton::zoomIn:
    case TaskButton::zoomOut: return "Zoom";
    case TaskButton::midiLearn: return "MIDI Learn";
    default: return {};
    }
}

void KelToolbar::setTooltipOf(KelTextButton& button, const std::string& text)
{
    // The bytes are named as UTF-8 explicitly, since a String made from a plain char pointer
    // expects ASCII.
    const String tooltip(CharPointer_UTF8(text.c_str()));
    if (button.storedTooltip != tooltip)
        button.storedTooltip = tooltip;
}

void KelToolbar::buildButton(KeTaskButtonId id)
{
    auto& slot = buttons[id];
    // A rebuild keeps the existing object, so signal connections and references to the button
    // outlive a theme change.
    if (slot == nullptr)
        slot = std::make_unique<KelTextButton>(int(id), 2);
    KelTextButton& b = *slot;
    // The colour is copied into the styles below, so a new look and feel reaches the buttons only
    // by building them again.
    const uint32_t t = scaffold->findColour(toolbarTextColourId);
    b.setWantsKeyboardFocus(false);

    switch (id)
    {
    case TaskButton::undo:
    case TaskButton::redo:
        // Index 0 draws the glyph at alpha 0x59, about 35 percent, and index 1 at full strength;
        // makeFirstStateInactive below ties the dim look to the inactive state.
        b.setButtonData(0, glyphFor(id), centredStyle(glyphFontId, SkColorSetA(t, 0x59), 14), false);
        b.setButtonData(1, glyphFor(id), centredStyle(glyphFontId, SkColorSetA(t, 0xff), 14), false);
        b.scaffold->setColour(KelTextButton::backgroundOff, transparentWhite);
        b.scaffold->setColour(KelTextButton::backgroundOn, transparentWhite);
        b.setBackgroundKind(backgroundRectangle);
        b.setOutline(false);
        b.cycles = false;
        b.makeFirstStateInactive();
        break;
    case TaskButton::previousPreset:
    case TaskButton::nextPreset:
        b.setText(glyphFor(id), centredStyle(glyphFontId, t, 18), false);
        b.scaffold->setColour(KelTextButton::backgroundHover, SkColorSetA(t, 0x26));
        b.setBackgroundKind(backgroundRectangle);
        b.cycles = false;
        break;
    case TaskButton::presets:
        // Each build writes an empty text, so after a rebuild the preset name has to be set again.
        b.setText("", centredStyle(textFontId, t, 14), false);
        for (int s : {KelTextButton::backgroundOff, KelTextButton::outlineOff, KelTextButton::outlineOn,
                      KelTextButton::outlineHover})
            b.scaffold->setColour(s, transparentWhite);
        b.scaffold->setColour(KelTextButton::backgroundOn, SkColorSetA(t, 0x26));
        b.scaffold->setColour(KelTextButton::backgroundHover, SkColorSetA(t, 0x26));
        b.setBackgroundKind(backgroundRectangle);
        b.cycles = true;
        break;
    case TaskButton::compareA:
    case TaskButton::compareB:
    {
        // The letters are drawn with the glyph font, not the text font, so that font must contain
        // them.
        const char* letter = id == TaskButton::compareA ? "A" : "B";
        b.setButtonData(0, letter, centredStyle(glyphFontId, SkColorSetA(t, 0x59), 15), false);
        b.setButtonData(1, letter, centredStyle(glyphFontId, t, 15), false);
        b.scaffold->setColour(KelTextButton::backgroundOff, transparentWhite);
        b.scaffold->setColour(KelTextButton::backgroundOn, transparentWhite);
        b.scaffold->setColour(KelTextButton::outlineOff, SkColorSetA(t, 0));
        b.scaffold->setColour(KelTextButton::outlineOn, SkColorSetA(t, 0x80));
        b.scaffold->setColour(KelTextButton::backgroundHover, SkColorSetA(t, 0x26));
        b.setBackgroundKind(backgroundRounded);
        b.setOutline(true);
        b.cycles = false;
        break;
    }
    case TaskButton::compareCopy:
        b.setBackgroundKind(backgroundRounded);
        b.cycles = false;
        break;
    case TaskButton::zoomIn:
    case TaskButton::zoomOut:
        // The zoom glyphs are a fixed white, about 25 percent opaque when dim and 95 when lit, and
        // do not follow the theme's text colour.
        b.setButtonData(0, glyphFor(id), centredStyle(glyphFontId, SkColorSetA(white, 0x3f), 14), false);
        b.setButtonData(1, glyphFor(id), centredStyle(glyphFontId, SkColorSetA(white, 0xf2), 14), false);
        b.scaffold->setColour(KelTextButton::backgroundOff, transparentWhite);
        b.scaffold->setColour(KelTextButton::backgroundOn, transparentWhite);
        b.setBackgroundKind(backgroundRounded);
        b.cycles = false;
        b.makeFirstStateInactive();
        break;
    default: // the banner's menu and link buttons
        b.setText(glyphFor(id), centredStyle(glyphFontId, SkColorSetA(white, 0xf2), 14), false);
        b.setBackgroundKind(backgroundRounded);
        // The four ids that resetMenuButtons puts back to index 0 all end up here and cycle; the
        // manual and the settings link do not cycle and are not in its list.
        b.cycles = id != TaskButton::manual && id != TaskButton::settingsUrl;
        if (id == TaskButton::midiLearn)
        {
            // Blinks once a second while learning, until the editor stops it.
            auto& pulse = b.painter().pulse();
            pulse.setTimeConstant(1000.0f);
            pulse.repeatLimit = 1;
            pulse.repeatIncrement = 0;
        }
        break;
    }

    setTooltipOf(b, tooltipFor(id));
    // Only a new button is added. Adding again on a rebuild would also make a button visible that
    // had been hidden.
    if (b.getParentComponent() != this)
        addAndMakeVisible(b);
}

std::string KelToolbar::tooltipFor(KeTaskButtonId id)
{
    const auto sized = mWindowSizeTooltips.find(id);
    return sized != mWindowSizeTooltips.end() ? sized->second : getTooltipText(id);
}

void KelToolbar::rebuildButtons()
{
    for (const TaskButtonSpec& spec : taskButtonsOfToolbar(toolbarNumber))
        buildButton(spec.id);
}

void KelToolbar::lookAndFeelChanged()
{
    rebuildButtons();
}

void KelToolbar::resized()
{
    for (auto& [id, button] : buttons)
    {
        // The table's bounds are in the parent's coordinates, so the toolbar's own position is
        // subtracted: x 120 in a toolbar at 100 becomes 20. Fractions are cut off.
        const RectSpec& r = taskButtonSpec(id).bounds;
        button->setBounds(int(r.x) - getX(), int(r.y) - getY(), int(r.width), int(r.height));
    }
}

bool KelToolbar::refresh(bool force)
{
    bool changed = false;
    // The call stands left of the || so that every button is refreshed; the other way round, the
    // first change would skip the rest.
    for (auto& [id, button] : buttons)
        changed = button->refresh(force) || changed;
    return changed;
}

void KelToolbar::resetMenuButtons()
{
    // at() throws for a missing id, so this may be called only on a toolbar that holds all four
    // buttons.
    for (KeTaskButtonId id : {TaskButton::preferences, TaskButton::diagnostics, TaskButton::language,
                              TaskButton::midiLearn})
        buttons.at(id)->setSelectedIndex(0, false);
}

void KelToolbar::updateWindowSizeButtons(int scalePercent, int minWidth, int maxWidth, int baseWidth)
{
    const auto larger = buttons.find(TaskButton::zoomIn), smaller = buttons.find(TaskButton::zoomOut);
    if (larger == buttons.end() || smaller == buttons.end())
        return;
    // Negative widths are raised to 0 first, because converting -1 to unsigned would give a huge
    // width.
    const ZoomSteps steps = getZoomSteps(scalePercent, unsigned(std::max(minWidth, 0)),
                                         unsigned(std::max(maxWidth, 0)), unsigned(std::max(baseWidth, 0)));
    larger->second->setSelectedIndex(steps.canZoomIn ? 1 : 0, false);
    smaller->second->setSelectedIndex(steps.canZoomOut ? 1 : 0, false);
    // Stored before the tooltips are set, since tooltipFor reads this map. With a zoomInPercent of
    // 125 the text is "Zoom: 1.3x"; it is written even when the button is dimmed.
    mWindowSizeTooltips[TaskButton::zoomIn] =
        getTooltipText(TaskButton::zoomIn) + ": " + scaleText(steps.zoomInPercent);
    mWindowSizeTooltips[TaskButton::zoomOut] =
        getTooltipText(TaskButton::zoomOut) + ": " + scaleText(steps.zoomOutPercent);
    setTooltipOf(*larger->second, tooltipFor(TaskButton::zoomIn));
    setTooltipOf(*smaller->second, tooltipFor(TaskButton::zoomOut));
}
} // namespace juce
