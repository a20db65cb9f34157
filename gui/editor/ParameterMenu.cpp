/*
 * Turns a click into a menu in separate steps. The target is looked up among the controls and then
 * the HUD rows; the clipboard, preset store and lock flags are copied into a state; and the menu
 * is built from that state and the ready-made submenus, without asking the editor again. Item ids
 * come from menuItemId, so a chosen id decodes to a command number. Placing the menu is
 * independent of its contents.
 */
#include "ParameterMenu.h"

#include "KelAudioProcessorEditor.h"
#include "MenuItemId.h"

#include <ClipboardText.h>
#include <GuiTextHelpers.h>
#include <KelPopupMenu.h>
#include <ParameterTable.h>
#include <ProductConstants.h>
#include <PresetRecords.h>

namespace
{
// These must equal the case numbers in MenuCommands::run, since an item's id decodes back to the
// number given here.
enum : int
{
    copyUrlCommand = 1,
    pasteCommand = 2,
    resetAllCommand = 3,
    resetToPresetCommand = 5,
    newPresetCommand = 6,
    updatePresetCommand = 7,
    resetParameterCommand = 8,
    manualAnchorCommand = 9,
    lockCommand = 24,
    readManualCommand = 27,
};

juce::String parameterName(int index) { return juce::String::fromUTF8(parameterSpec(index).name); }

// Tests the whole rectangle rather than the component's own hit shape. The right and bottom edges
// are excluded, so a point on the border of two adjoining controls belongs to one of them.
bool contains(const juce::Component& component, juce::Point<int> local)
{
    return local.x >= 0 && local.y >= 0 && local.x < component.getWidth() && local.y < component.getHeight();
}

// A preset name in a menu item: one line of bounded length, in a direction
// run of its own so it cannot turn the rest of the item around.
constexpr int menuNameCharacters = 80;

void addCommand(juce::PopupMenu& menu, const juce::String& text, int command, bool enabled, bool ticked = false)
{
    // With argument 0 the id is command * (command + 1) / 2. Command 24 gives 300, and decoding
    // takes the root of 2401, which is 49, and gets back 24 with argument 0.
    menu.addItem(menuItemId(command, 0), text, enabled, ticked);
}
} // namespace

MenuTarget findMenuTarget(const std::vector<std::shared_ptr<KelControl>>& controls, juce::Point<int> position,
                          juce::Component* eventComponent)
{
    MenuTarget target;
    if (eventComponent != nullptr)
    {
        for (auto entry = controlFocusOrder.rbegin(); entry != controlFocusOrder.rend(); ++entry)
        {
            const auto& control = controls.at(size_t(*entry));
            // isShowing is also false when a parent is hidden, so a control on a hidden parent
            // cannot take the click.
            if (control == nullptr || !control->isShowing())
                continue;
            // The point is converted into the control's own coordinates, so it does not matter how
            // deeply the control is nested.
            if (contains(*control, control->getLocalPoint(eventComponent, position)))
            {
                target.parameter = int(control->parameterIndex());
                target.name = parameterName(int(control->parameterIndex()));
                return target;
            }
        }
    }
    // Also reached when an event component was given but no showing control held the point.
    const auto point = position.toFloat();
    for (const auto& row : hudLayout.rows)
    {
        const auto& r = row.bounds;
        if (point.x >= r.x && point.y >= r.y && point.x < r.x + r.width && point.y < r.y + r.height)
        {
            target.parameter = row.parameterIndex;
            target.name = parameterName(row.parameterIndex);
            return target;
        }
    }
    // The parameter is still unset here, which buildParameterMenu takes as the sign to add the
    // General section.
    return target;
}

bool isPresetUrlText(const juce::String& clipboardText)
{
    // One marker anywhere in the text is enough, so a URL with other words around it counts. The
    // search is case-sensitive.
    for (const char* marker : presetUrlMarkers)
        if (clipboardText.contains(marker))
            return true;
    return false;
}

ParameterMenuState readParameterMenuState(KelAudioProcessorEditor& editor, const MenuTarget& target)
{
    ParameterMenuState state;
    state.target = target;
    state.pasteAvailable = isPresetUrlText(readClipboardText());

    auto& processor = editor.processor();
    // Without a parameter the three control flags stay false; the menu reads them only when there
    // is one.
    if (target.parameter.isValid())
    {
        const int index = target.parameter.get();
        const auto& control = editor.controls().at(size_t(index));
        state.controlEnabled = control->isEnabled();
        state.lockable = index != 0 && !control->traits().momentary;
        state.locked = KelAudioProcessorEditor::getParameterLockStates(processor.pluginState()).at(size_t(index));
    }

    const auto& presets = *processor.presetController();
    // The same limit as menuNameCharacters. buildParameterMenu applies it again, so a state filled
    // in elsewhere is bounded too.
    state.presetName = displayableText(presets.getLastPresetName(), 80); // shown inside menu items
    state.presetModified = presets.modified;
    // The index is compared with the list's size before it is used. With no current preset, or an
    // index past the end, the preset counts as not the factory's.
    state.factoryPreset = presets.hasCurrent && presets.currentIndex < presets.presets.size()
                          && presets.presets[presets.currentIndex].kind == kFactoryPresetKind;
    return state;
}

juce::PopupMenu buildParameterMenu(const ParameterMenuState& state, const GeneralSubmenus& general)
{
    juce::PopupMenu menu;
    const bool found = state.target.parameter.isValid();
    if (found)
    {
        KelPopupMenu::addHeader(menu, state.target.name);
        addCommand(menu, "Show in Plugin Manual", manualAnchorCommand, true);
        addCommand(menu, "Reset to Factory Default Value", resetParameterCommand, state.controlEnabled);
        // Left out when it does not apply, whereas the items with a condition of their own are
        // shown greyed.
        if (state.lockable)
            addCommand(menu, "Lock When Switching Presets", lockCommand, true, state.locked);
    }
    // JUCE ignores a separator added to an empty menu, so without a parameter the menu still
    // begins with the next header.
    menu.addSeparator();

    KelPopupMenu::addHeader(menu, "Plugin Settings");
    addCommand(menu, "Copy as URL to Clipboard", copyUrlCommand, true);
    addCommand(menu, "Paste From Clipboard", pasteCommand, state.pasteAvailable);
    addCommand(menu, "Reset All to Defaults", resetAllCommand, true);
    menu.addSeparator();

    KelPopupMenu::addHeader(menu, "Presets");
    const juce::String name = quoteText(displayableText(state.presetName, menuNameCharacters));
    addCommand(menu, "Reset to " + name + " Preset", resetToPresetCommand, state.presetModified);
    // A modified factory preset can be reset to but not updated: the item above is enabled and
    // this one stays grey.
    addCommand(menu, "Update " + name + " Preset", updatePresetCommand, state.presetModified && !state.factoryPreset);
    addCommand(menu, "Create New Preset", newPresetCommand, true);

    if (!found)
    {
        menu.addSeparator();
        KelPopupMenu::addHeader(menu, "General");
        if (general.language)
            menu.addSubMenu("Language", *general.language, true);
        menu.addSubMenu("Preferences", general.preferences, true);
        menu.addSubMenu("Diagnostics", general.diagnostics, true);
        menu.addSubMenu("MIDI Learn", general.midiLearn, true);
        menu.addSeparator();
        // Opens the manual without an anchor; a parameter's menu has the anchored item at its top
        // instead.
        addCommand(menu, "Read " + juce::String(productName) + " Manual", readManualCommand, true);
    }
    return menu;
}

juce::PopupMenu::Options windowMenuOptions(juce::Component& scaleSource, juce::Point<int> position,
                                           bool withMinimumWidth, juce::Rectangle<int> anchor)
{
    // A desktop window of its own, not a child of the root layer: the window's
    // OpenGL context paints no JUCE children, so a menu inside it stays unseen.
    // Its target component gives it the zoom; the screen area places it. A
    // zero-size area is a point, where the framework opens a menu upwards in
    // the lower half of the screen; a rectangle is aligned to.
    juce::Component* parent = scaleSource.getParentComponent();
    // Position and anchor are in the parent's coordinates, so the parent converts them. Without a
    // parent they are taken as screen coordinates already.
    const auto toScreen = [parent](juce::Rectangle<int> area) {
        return parent != nullptr ? parent->localAreaToGlobal(area) : area;
    };
    // A rectangle with no width or no height counts as empty, and so does the default argument.
    // Any other anchor makes position irrelevant.
    const juce::Rectangle<int> target = anchor.isEmpty() ? toScreen({position.x, position.y, 0, 0}) : toScreen(anchor);
    // Each call returns a changed copy, so the calls have to be chained or their result kept. Item
    // 0 means that no particular item must be scrolled into view.
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent(&scaleSource)
                       .withTargetScreenArea(target)
                       .withItemThatMustBeVisible(0)
                       .withMaximumNumColumns(1)
                       .withStandardItemHeight(22);
    return withMinimumWidth ? options.withMinimumWidth(30) : options;
}
