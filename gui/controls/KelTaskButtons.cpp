/*
 * Creates the buttons of toolbar 0 at construction and keeps them in a map by id, which resized
 * and refresh then walk. Buttons get their bounds only in resized, so they have no area until the
 * column is given a size. The column itself ignores the mouse and lets its buttons take the
 * clicks.
 */
#include "KelTaskButtons.h"

namespace juce
{
namespace
{
constexpr int32_t glyphFontId = 3, symbolFontId = 6;
constexpr uint32_t white = 0xffffffffu, strokeColour = 0xff111111u;
constexpr int32_t centred = 1;
// The left edge of the column in the window: table rectangles are made relative to it.
constexpr float columnX = 490;
} // namespace

KelTaskButtons::KelTaskButtons()
{
    for (const TaskButtonSpec& spec : taskButtonsOfToolbar(0))
        buildButton(spec.id);
    setInterceptsMouseClicks(false, true);
}

String KelTaskButtons::getTooltipText(KeTaskButtonId id)
{
    if (id == TaskButton::advancedControls)
        return "Advanced Controls";
    if (id == TaskButton::pluginOptions)
        return "Show Plugin Options";
    if (id == TaskButton::currentSettings)
        return "Get Current Settings";
    return {};
}

void KelTaskButtons::buildButton(KeTaskButtonId id)
{
    const TaskButtonSpec& spec = taskButtonSpec(id);
    const bool paneSwitch = id == TaskButton::advancedControls;
    // The pane switch has two states; the others have one and do not cycle.
    auto button = std::make_unique<KelTextButton>(int(id), paneSwitch ? 2u : 1u);
    const float size = float(spec.glyphSize);
    if (paneSwitch)
        button->setText("\xee\x84\x98", KelTextStyle(glyphFontId, white, centred, strokeColour, 0, size), false);
    else
    {
        button->setText(id == TaskButton::pluginOptions ? "D" : "A",
                        KelTextStyle(symbolFontId, white, centred, strokeColour, 0, size), false);
        button->cycles = false;
        button->handCursor = true;
        button->setBackgroundKind(1);
    }
    button->setWantsKeyboardFocus(false);
    button->storedTooltip = getTooltipText(id);
    button->setDropShadow(false);
    // For a repeated id the new button is destroyed on return, before it joins the component tree,
    // and the first one stays.
    if (buttons.count(id) != 0)
        return;
    // Has to come before the move, which leaves the local pointer null.
    addAndMakeVisible(*button);
    buttons.emplace(id, std::move(button));
}

void KelTaskButtons::resized()
{
    for (auto& [id, button] : buttons)
    {
        const RectSpec& r = taskButtonSpec(id).bounds;
        // A table x of 500 becomes 10 inside the column; fractions are cut off, not rounded.
        button->setBounds(int(r.x - columnX), int(r.y), int(r.width), int(r.height));
    }
}

bool KelTaskButtons::refresh(bool force)
{
    for (auto& [id, button] : buttons)
        button->refresh(force);
    return false;
}
} // namespace juce
