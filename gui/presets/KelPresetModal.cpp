/*
 * Builds the rows that the preset dialogs share, keeps their Tab order and runs submit and cancel
 * through one guarded path. The row builders fill two lists, mFields for layout and mFocusOrder
 * for Tab, and finishRows hands mFields to the form once they are done. Return and the two buttons
 * go through runGuarded, which drops them while a change is with the store. whenStored sets that
 * waiting state; the result clears it, then runs the next step or puts the refusal in the error
 * row.
 */
#include "KelPresetModal.h"

#include "PresetDefaultRule.h"
#include "PresetRefusalTexts.h"

#include <ProductConstants.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
constexpr uint32_t white = 0xFFFFFFFF, textStroke = 0xFF111111;
constexpr int fieldColourId = 0x3000002, placeholderColourId = 0x3000004;
constexpr float titleWidth = 280;

// Index of c in order, or order.size() when it is not there.
size_t positionIn(const std::vector<std::shared_ptr<juce::Component>>& order, const juce::Component* c)
{
    const auto at = std::find_if(order.begin(), order.end(), [c](const auto& entry) { return entry.get() == c; });
    return size_t(at - order.begin());
}

// A message as its paragraph sets it: a path in it may break after each
// slash within it (a zero-width space), rather than inside a folder's name.
std::string withBreaksAfterSlashes(const std::string& message)
{
    std::string text;
    // The extra quarter is an estimate for the breaks, which take three bytes each in UTF-8; the
    // string still grows if there are more.
    text.reserve(message.size() + message.size() / 4);
    for (size_t i = 0; i < message.size(); ++i)
    {
        text += message[i];
        // In "in /Users/me/x" the first slash follows a space and gets no break, while those after
        // "Users" and "me" do. Working on bytes is fine, as a slash is never part of a longer
        // UTF-8 character.
        const bool within = i > 0 && message[i - 1] != ' ' && i + 1 < message.size() && message[i + 1] != ' '
                            && message[i + 1] != '\n';
        if (message[i] == '/' && within)
            text += "\u200B";
    }
    return text;
}
} // namespace

juce::String presetUrlHelpAddress()
{
    return juce::String(productPageUrl) + "/faq#copypaste";
}

MRVChecked<std::string> getSettingString(const KelModalViewer::ModalSettings& request, int key)
{
    // An entry with empty text still gives a set value, so a caller can tell it from a missing
    // key.
    const auto entry = request.entries.find(key);
    if (entry == request.entries.end())
        return {};
    return entry->second.toString().toStdString();
}

// ---- Focus traversal ----

juce::Component* KelPresetModal::PresetKeyboardFocusTraverser::getDefaultComponent(juce::Component*)
{
    return mOrder->empty() ? nullptr : mOrder->front().get();
}

juce::Component* KelPresetModal::PresetKeyboardFocusTraverser::getNextComponent(juce::Component* current)
{
    const size_t n = mOrder->size();
    if (n == 0)
        return current;
    const size_t at = positionIn(*mOrder, current);
    // With three entries, position 2 wraps to 0; a component outside the list has position 3 and
    // also goes to 0.
    return (*mOrder)[at + 1 < n ? at + 1 : 0].get();
}

juce::Component* KelPresetModal::PresetKeyboardFocusTraverser::getPreviousComponent(juce::Component* current)
{
    const size_t n = mOrder->size();
    if (n == 0)
        return current;
    const size_t at = positionIn(*mOrder, current);
    // Both the first entry and a component outside the list (position n) lead to the last one;
    // with three entries, position 1 goes to 0.
    return (*mOrder)[at == 0 || at == n ? n - 1 : at - 1].get();
}

std::vector<juce::Component*> KelPresetModal::PresetKeyboardFocusTraverser::getAllComponents(juce::Component*)
{
    std::vector<juce::Component*> all;
    for (const auto& entry : *mOrder)
        all.push_back(entry.get());
    return all;
}

// ---- The dialog ----

KelPresetModal::KelPresetModal(const std::shared_ptr<KelPresetController>& presets, const juce::String& presetUrl,
                               const KelModalViewer::ModalSettings& request, PresetUrlValues values)
    : mPresets(presets), mValues(values), mPresetUrl(presetUrl), mSettings(request)
{
    // Focus given to the dialog goes on to the first focus entry.
    mCentreVertically = true;
    setWantsKeyboardFocus(false);
}

// The rows go before the form lets go of its children; the signals' receivers
// disconnect as the Trackable base goes.
KelPresetModal::~KelPresetModal()
{
    removeAllChildren();
}

std::unique_ptr<juce::ComponentTraverser> KelPresetModal::createKeyboardFocusTraverser()
{
    // The traverser gets the list's address, not a copy, so it sees entries that are added later.
    return std::make_unique<PresetKeyboardFocusTraverser>(&mFocusOrder);
}

bool KelPresetModal::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;
    // The text fields are set not to consume Return, so it arrives here from them too. It counts
    // as handled even when runGuarded drops it.
    runGuarded(&KelPresetModal::submit);
    return true;
}

void KelPresetModal::cancel()
{
    mCloseRequest.emit(1);
}

void KelPresetModal::submitClicked(unsigned, unsigned)
{
    runGuarded(&KelPresetModal::submit);
}

void KelPresetModal::cancelClicked(unsigned, unsigned)
{
    runGuarded(&KelPresetModal::cancel);
}

// The member pointer still calls virtually, so &KelPresetModal::submit runs the concrete dialog's
// submit. Cancel is held back during a change as well.
void KelPresetModal::runGuarded(void (KelPresetModal::*action)())
{
    // A change on its way decides what happens next.
    if (mWaiting)
        return;
    try
    {
        (this->*action)();
    }
    catch (const std::exception&)
    {
        // A request without the entries its dialog needs: nothing is done and
        // the dialog stays, since the window must outlive a bad request.
    }
}

KelPresetController::ChangeDone KelPresetModal::whenStored(std::function<void()> next, const char* failureText)
{
    // The dialog is blocked from here on, before the store has the change, so the returned
    // function must be handed over and called; otherwise the dialog never takes input again.
    mWaiting = true;
    return [dialog = juce::Component::SafePointer<KelPresetModal>(this), next = std::move(next),
            failureText](PresetFileChangeResult result) {
        // The editor may have closed while the change was made.
        if (dialog == nullptr)
            return;
        // Cleared before next runs, because next may start another change that sets it again, or
        // have the dialog closed.
        dialog->mWaiting = false;
        if (result == PresetFileChangeResult::made || result == PresetFileChangeResult::unchanged)
            next();
        else
            dialog->showError(presetChangeRefusalText(result, failureText, dialog->mPresets->lastWriteFailure));
    };
}

void KelPresetModal::finishWithDefault(const juce::String& uuid, bool makeDefault, unsigned steps)
{
    // The preset is already written at this point, so a refusal here concerns the default alone
    // and leaves the dialog open. Capturing this is sound because whenStored checks that the
    // dialog still exists before it runs next.
    applyDefaultRule(*mPresets, uuid, makeDefault,
                     whenStored([this, steps] { mCloseRequest.emit(steps); }, defaultNotChangedText));
}

juce::String KelPresetModal::getRequestedPresetName() const
{
    const std::string uuid = getSettingString(mSettings, presetrequest::uuid).get();
    return mPresets->getPresetName(juce::String::fromUTF8(uuid.c_str())).get();
}

// ---- Rows ----

void KelPresetModal::addTitle(const juce::String& text)
{
    auto title = std::make_shared<KelTextBlock>();
    title->style = KelTextStyle(2, white, 1, textStroke, 0, 17.0f);
    // An empty title keeps a row 12 high; a text 30.4 high is rounded up to 31 and gives 43. The
    // text must be laid out before its height is read.
    int height = 12;
    if (text.isNotEmpty())
    {
        title->addText(text.toStdString());
        title->paragraph->layout(titleWidth);
        height += int(std::ceil(title->paragraph->height()));
        title->setParagraphForPainting();
    }
    title->setBounds(0, 0, int(titleWidth), height);
    title->setTitle(text); // what accessibility clients read of the drawn text
    mFields.push_back(title);
}

std::shared_ptr<KelTextEditorWithLabel> KelPresetModal::makeTextField(const std::string& label, bool optional)
{
    auto row = std::make_shared<KelTextEditorWithLabel>(label, optional);
    KelTextEditor& editor = *row->editor;
    editor.setTextStyle(KelTextStyle(0, white, 0, textStroke, 0, 18.0f));
    editor.scaffold->setColour(KelTextEditor::backgroundColourId, scaffold->findColour(fieldColourId));
    editor.setConsumeReturnAndEscape(false);
    // Tab follows the order in which the makers are called, not the order of mFields, so callers
    // must make the rows in the order they are shown.
    mFocusOrder.push_back(row->editor);
    return row;
}

std::shared_ptr<KelTextEditorWithLabel> KelPresetModal::makeNameField(const juce::String& text,
                                                                      const juce::String& placeholder)
{
    auto row = makeTextField("Preset Name", false);
    row->editor->setText(text);
    row->editor->moveCaretTo(0, false);
    row->editor->setPlaceholder(placeholder, scaffold->findColour(placeholderColourId));
    return row;
}

std::shared_ptr<KelTextEditorWithLabel> KelPresetModal::makeNotesField(const juce::String& text)
{
    auto row = makeTextField("Notes", true);
    row->editor->setText(text);
    row->editor->moveCaretTo(0, false);
    return row;
}

std::shared_ptr<KelComponentWithLabel<KelTextButton>> KelPresetModal::makeToggleField(const std::string& label)
{
    auto row = std::make_shared<KelComponentWithLabel<KelTextButton>>(label, false);
    KelTextButton& button = *row->child;
    button.setBackgroundKind(2);
    button.setOutline(true);
    button.cycles = true;
    button.setWantsKeyboardFocus(true);
    // A click moves the focus here, so the next Tab goes on from the toggle and Return still
    // reaches the dialog.
    button.setMouseClickGrabsKeyboardFocus(true);
    mFocusOrder.push_back(row->child);
    return row;
}

// Shows the URL captured when the dialog was built. It cannot be edited but stays in the Tab
// order, and focus selects all of it, ready to copy.
std::shared_ptr<KelTextEditorWithLabel> KelPresetModal::makeUrlField()
{
    auto row = makeTextField("Preset URL", false);
    KelTextEditor& editor = *row->editor;
    editor.setTextStyle(KelTextStyle(1, white, 0, textStroke, 0, 16.0f));
    editor.setText(mPresetUrl);
    editor.setReadOnly(true);
    editor.setSelectAllOnFocus(true);
    editor.moveCaretTo(0, false);
    return row;
}

std::shared_ptr<KelClickableLink> KelPresetModal::makeHelpLink()
{
    auto link = std::make_shared<KelClickableLink>();
    link->setText("?");
    link->setURL(presetUrlHelpAddress());
    // Beside the row above, past the 296-unit text fields; it takes no slot.
    link->setBounds(326, -28, 30, 24);
    // The link is not put in mFocusOrder, so Tab passes it by.
    link->getProperties().set("floating", true);
    return link;
}

void KelPresetModal::addErrorLine()
{
    mErrorText = std::make_shared<KelTextBlock>();
    mErrorText->setBounds(0, 10, 220, 30);
    mFields.push_back(mErrorText);
}

void KelPresetModal::showError(const std::string& message)
{
    if (mErrorText == nullptr)
    {
        // The row is appended first and then swapped with the one before it: title, buttons, error
        // becomes title, error, buttons.
        addErrorLine();
        // Above the button row, which is always the last row.
        if (mFields.size() >= 2)
            std::rotate(mFields.end() - 2, mFields.end() - 1, mFields.end());
        // Noted before finishRows, since setting the rows anew may take the focus away; whoever
        // was typing gets it back.
        juce::Component* const focused = juce::Component::getCurrentlyFocusedComponent();
        const bool focusInside = focused != nullptr && isParentOf(focused);
        finishRows();
        if (focusInside && isParentOf(focused))
            focused->grabKeyboardFocus();
    }

    // A new paragraph each time: the painter may still hold the previous one.
    mErrorText->style = KelTextStyle(1, white, 1, textStroke, 0, 14.0f);
    mErrorText->paragraph = std::make_shared<KelParagraph>();
    mErrorText->addText(withBreaksAfterSlashes(message));
    const int width = mErrorText->getWidth();
    mErrorText->paragraph->layout(float(width));
    // The height follows the wrapped text plus 18 units of space: a paragraph 33.2 high gives 34 +
    // 18 = 52.
    mErrorText->setBounds(0, 6, width, int(std::ceil(mErrorText->paragraph->height())) + 18);
    mErrorText->setParagraphForPainting();
    // Accessibility clients get the message as it came, without the zero-width spaces.
    mErrorText->setTitle(juce::String::fromUTF8(message.c_str()));
    // The row's height has changed, so the form has to be laid out again.
    resized();
}

// Call this after the field makers: it puts its buttons at the end of the Tab order, and showError
// relies on this row being the last in mFields.
void KelPresetModal::addButtonRow(const std::string& submitText)
{
    auto row = std::make_shared<KelTextButtonRow>();
    const KelTextStyle style(0, white, 1, textStroke, 0, 14.0f);
    const juce::Colour fill(scaffold->findColour(fieldColourId));
    const char* const texts[] = {submitText.c_str(), "Cancel"};
    for (size_t i = 0; i < 2; ++i)
    {
        KelTextButton& button = *row->buttons[i];
        button.setText(texts[i], style, false);
        button.setBackgroundKind(1);
        button.setOutline(true);
        button.cycles = false;
        button.setWantsKeyboardFocus(true);
        // The submit button is a fifth of the way from the field colour to white, which sets it
        // apart from Cancel.
        button.scaffold->setColour(KelTextButton::backgroundOff,
                                   (i == 0 ? fill.interpolatedWith(juce::Colours::white, 0.2f) : fill).getARGB());
        // The cast picks the overload that takes alpha from 0 to 255; 0xB2 is 178, about 70
        // percent.
        button.scaffold->setColour(KelTextButton::outlineOff, juce::Colours::white.withAlpha(uint8_t(0xB2)).getARGB());
        mFocusOrder.push_back(row->buttons[i]);
    }
    row->buttons[0]->clicked.connect(&KelPresetModal::submitClicked, this);
    row->buttons[1]->clicked.connect(&KelPresetModal::cancelClicked, this);
    mFields.push_back(row);
}

void KelPresetModal::finishRows()
{
    // Runs again when showError adds its row, so it must work on a dialog already on screen.
    setFields(mFields);
    resized();
}
