// The text editor's keys, mouse and right-click menu. Ctrl is the command
// key here: Ctrl+C/X/V/A as everywhere, Ctrl or Alt with Left and Right move
// by word, Home and End go to the ends of the line.
#include "KelTextEditor.h"

#include <KelPopupMenu.h>

#include <optional>

namespace juce
{
namespace
{
// The key code is lowered first, so a code for 'C' and one for 'c' both match. The letter passed
// in must itself be lower case.
bool isLetter(const KeyPress& key, char letter)
{
    return CharacterFunctions::toLowerCase(juce_wchar(key.getKeyCode())) == juce_wchar(letter);
}
} // namespace

// Caret keys are tried first, then shortcuts, then Escape and Return, and what is left is typed as
// text. A false return leaves the key to other handlers.
bool KelTextEditor::keyPressed(const KeyPress& key)
{
    const ModifierKeys mods = key.getModifiers();
    const bool command = mods.isCommandDown();
    auto commandLetter = [&](char letter) { return command && isLetter(key, letter); };

    // A read-only field turns away every key but Ctrl+C and Ctrl+A here, arrows, Return and Escape
    // included. handleShortcut has no such test of its own, so Ctrl+X and Ctrl+V rely on this line
    // to be stopped.
    if (mReadOnly && !commandLetter('c') && !commandLetter('a'))
        return false;
    if (handleCaretKey(key))
        return true;
    if (handleShortcut(key))
        return true;

    const int code = key.getKeyCode();
    // Return held with any modifier does not count as a submit and falls through to the character
    // test below.
    if (code == KeyPress::escapeKey || (code == KeyPress::returnKey && !mods.isAnyModifierKeyDown()))
    {
        // The owner may close the form, and with it this field, from the slot.
        const bool consume = mConsumeReturnAndEscape;
        // Both the answer and this pointer are taken before emitting. Once the slot has deleted
        // the field, reading a member would touch freed memory, while the safe pointer turns null
        // and the local copy stays valid.
        const Component::SafePointer<KelTextEditor> alive(this);
        if (code == KeyPress::escapeKey)
            escapePressed.emit();
        else
            returnPressed.emit();
        if (alive != nullptr)
            updateCaret();
        return consume;
    }

    const juce_wchar character = key.getTextCharacter();
    // Keys without text give character 0, and control codes lie below the space, 0x20. Neither is
    // inserted, and the key is passed on.
    if (character < 0x20)
        return false;
    // Typed characters take the same route as text from an input method.
    insertTextAtCaret(String::charToString(character));
    return true;
}

bool KelTextEditor::handleCaretKey(const KeyPress& key)
{
    const ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool shift = mods.isShiftDown();
    // Control and Command are one key on this platform, so they count once.
    const int held = int(mods.isCommandDown()) + int(mods.isAltDown());
    const int end = getTotalNumChars();

    if (mods.isCommandDown() && !mods.isAltDown() && (code == KeyPress::upKey || code == KeyPress::downKey))
    {
        moveCaretTo(code == KeyPress::upKey ? 0 : end, shift);
        return true;
    }
    // With Ctrl and Alt both held the count is 2, so none of the moves below apply and the key is
    // reported as unused.
    if (held <= 1)
    {
        const bool byWord = held == 1;
        // Empty means that the key is no caret key. A plain number could not say this, since 0 is
        // a real target and Left at the start yields -1, which moveCaretTo clamps.
        std::optional<int> target;
        if (code == KeyPress::leftKey)
        {
            // The lookup uses the character before the caret. With the caret at 3, where a word
            // begins, looking up 3 would return 3 again and the caret would never get past that
            // word, whereas index 2 belongs to the segment on its left.
            if (byWord)
                target = mCaret > 0 ? wordAt(mCaret - 1).getStart() : 0;
            else if (!shift && !mSelection.isEmpty())
                target = mSelection.getStart();
            else
                target = mCaret - 1;
        }
        else if (code == KeyPress::rightKey)
        {
            // Word ends come from the laid-out line, so until there is one the caret goes to the
            // end of the text.
            if (byWord)
                target = mParagraph != nullptr && mParagraph->paragraph != nullptr ? wordAt(mCaret).getEnd() : end;
            else if (!shift && !mSelection.isEmpty())
                target = mSelection.getEnd();
            else
                target = mCaret + 1;
        }
        else if (code == KeyPress::homeKey)
            target = 0;
        else if (code == KeyPress::endKey)
            target = end;
        if (target)
        {
            moveCaretTo(*target, shift);
            return true;
        }
    }
    // A single line has nothing above or below it, so the vertical keys go to its two ends. Alt
    // with one of them is left unused.
    if (held == 0)
    {
        if (code == KeyPress::upKey || code == KeyPress::pageUpKey)
        {
            moveCaretTo(0, shift);
            return true;
        }
        if (code == KeyPress::downKey || code == KeyPress::pageDownKey)
        {
            moveCaretTo(end, shift);
            return true;
        }
    }
    return false;
}

// The order of the tests matters. Shift+Delete must be tried as cut before the plain Delete test,
// which accepts one modifier and would otherwise remove text without copying it.
bool KelTextEditor::handleShortcut(const KeyPress& key)
{
    const ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool command = mods.isCommandDown();
    auto commandLetter = [&](char letter) { return command && isLetter(key, letter); };
    const int modifierCount = int(mods.isShiftDown()) + int(mods.isCommandDown()) + int(mods.isAltDown());

    if (commandLetter('c') || (mods.isCtrlDown() && code == KeyPress::insertKey))
        copy();
    else if (commandLetter('x') || (mods.isShiftDown() && code == KeyPress::deleteKey))
        cut();
    else if (commandLetter('v') || (mods.isShiftDown() && code == KeyPress::insertKey))
        paste();
    else if (modifierCount <= 1 && code == KeyPress::deleteKey)
        deleteForward();
    else if (modifierCount <= 1 && code == KeyPress::backspaceKey)
        deleteBackward();
    else if (commandLetter('a'))
        selectAll();
    // Undo and redo are taken so they never type a letter; the field keeps no history.
    else if (!commandLetter('z') && !commandLetter('y'))
        return false;
    return true;
}

void KelTextEditor::mouseDown(const MouseEvent& event)
{
    mPressWasPopup = event.mods.isPopupMenu();
    // In this mode a press neither moves the caret nor opens the menu, so the selection made on
    // gaining focus survives the click.
    if (mSelectAllOnFocus)
        return;
    if (mPressWasPopup)
        showMenu();
    else
        moveCaretTo(getCharIndexForPoint(event.getPosition()), event.mods.isShiftDown());
}

void KelTextEditor::mouseDrag(const MouseEvent& event)
{
    if (mSelectAllOnFocus || mPressWasPopup)
        return;
    // Extending keeps the end fixed by the press in place, so the selection follows the pointer to
    // either side of it.
    moveCaretTo(getCharIndexForPoint(event.getPosition()), true);
}

void KelTextEditor::mouseUp(const MouseEvent& event)
{
    if (mSelectAllOnFocus || mPressWasPopup || event.mouseWasDraggedSinceMouseDown())
        return;
    // The press already chose the selection; only the caret follows the release.
    mCaret = getCharIndexForPoint(event.getPosition());
    // The caret was written directly, because moveCaretTo would also change the selection. Layout
    // and redraw must therefore be asked for here.
    updateTextLayout();
    markForRedraw();
}

void KelTextEditor::mouseDoubleClick(const MouseEvent& event)
{
    if (event.getNumberOfClicks() >= 3)
    {
        selectAll();
        return;
    }
    const Range<int> word = wordAt(getCharIndexForPoint(event.getPosition()));
    // Selects the word from its start to its end, then puts the caret back at the start. For a
    // word at 3 to 8 the selection is 3 to 8 and the caret is drawn at 3.
    collapseAt(word.getStart());
    moveCaretTo(word.getEnd(), true);
    mCaret = word.getStart();
    updateTextLayout();
    markForRedraw();
}

PopupMenu KelTextEditor::buildMenu() const
{
    PopupMenu menu;
    if (!mPassword)
    {
        menu.addItem(StandardApplicationCommandIDs::cut, "Cut", !mReadOnly);
        menu.addItem(StandardApplicationCommandIDs::copy, "Copy", !mSelection.isEmpty());
    }
    menu.addItem(StandardApplicationCommandIDs::paste, "Paste", !mReadOnly);
    menu.addItem(StandardApplicationCommandIDs::del, "Delete", !mReadOnly);
    menu.addSeparator();
    menu.addItem(StandardApplicationCommandIDs::selectAll, "Select All");
    return menu;
}

void KelTextEditor::showMenu()
{
    // The menu runs asynchronously and this call returns at once. The field may be deleted while
    // the menu is open, so the callback holds a safe pointer instead of this.
    buildMenu().showMenuAsync(PopupMenu::Options()
                                  .withTargetComponent(this)
                                  .withMousePosition()
                                  .withMaximumNumColumns(1)
                                  .withStandardItemHeight(22),
                              [alive = Component::SafePointer<KelTextEditor>(this)](int result) {
                                  if (alive == nullptr)
                                      return;
                                  // Done for a dismissed menu too, which reports 0 and runs no
                                  // command.
                                  KelPopupMenu::regainWindowFocus(*alive);
                                  if (result != 0)
                                      alive->runMenuCommand(result);
                              });
}

void KelTextEditor::runMenuCommand(int commandId)
{
    switch (commandId)
    {
    case StandardApplicationCommandIDs::cut:
        cut();
        break;
    case StandardApplicationCommandIDs::copy:
        copy();
        break;
    case StandardApplicationCommandIDs::paste:
        paste();
        break;
    case StandardApplicationCommandIDs::del:
        // The menu's Delete works on the selection, unlike the Delete key, which calls
        // deleteForward.
        deleteSelection();
        break;
    case StandardApplicationCommandIDs::selectAll:
        selectAll();
        break;
    default:
        break;
    }
}
} // namespace juce
