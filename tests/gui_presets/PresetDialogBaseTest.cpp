// What every preset dialog shares: which dialog a request builds and which
// requests are refused, the rows of each dialog with their initial values,
// the Tab order, Return and the error row.
#include "DialogFixture.h"

#include <stdexcept>

using namespace dialogtest;

namespace
{
// Whether the dialog's rows are exactly these components, in order.
std::vector<juce::Component*> rowsOf(const KelPresetModal& d)
{
    // The pointers are borrowed from the dialog, so they compare by identity and hold only while
    // the dialog keeps its rows.
    std::vector<juce::Component*> rows;
    for (const auto& f : d.mFields)
        rows.push_back(f.get());
    return rows;
}

// The same for the Tab order, which leaves out rows that take no focus, such as the title and the
// error text.
std::vector<juce::Component*> focusOf(const KelPresetModal& d)
{
    std::vector<juce::Component*> order;
    for (const auto& f : d.mFocusOrder)
        order.push_back(f.get());
    return order;
}

// The two buttons end the focus order, the confirming one first. With six entries, i = 0 gives
// index 4 and i = 1 gives index 5. A shorter list or an entry of another class throws instead of
// returning a wrong component.
KelTextButton& button(const KelPresetModal& d, size_t i)
{
    return dynamic_cast<KelTextButton&>(*d.mFocusOrder.at(d.mFocusOrder.size() - 2 + i));
}
} // namespace

class PresetDialogBase : public DialogFixture
{
protected:
    void SetUp() override { start(); }
};

TEST_F(PresetDialogBase, EachKindBuildsItsDialogWithItsTitle)
{
    struct Case
    {
        // Also the index into rightClass below, so a case must stay within 0 to 4.
        int kind;
        const char* uuid;
        const char* title;
        // The counts differ because title, link, error text and explanation take no focus, while
        // the button row is one row with two focus entries. The new-preset dialog has 8 rows, but
        // 6 entries: name, notes, toggle, URL and two buttons.
        size_t rows, focusEntries;
    };
    // The names stand between U+2068 and U+2069, the Unicode isolates that keep a name's writing
    // direction from disturbing the quotes around it. An identifier the store does not know still
    // builds a dialog, titled with "None".
    const Case cases[] = {
        {0, nullptr, "Create New Preset", 8, 6},
        {1, "u-2", "Update \u201c\u2068U2\u2069\u201d", 5, 3},
        {1, "gone", "Update \u201c\u2068None\u2069\u201d", 5, 3},
        {2, "u-1", "Edit \u201c\u2068U1\u2069\u201d", 6, 5},
        {3, "u-3", "Delete \u201c\u2068U3\u2069\u201d?", 2, 2},
        {4, "f-1", "Replace \u201c\u2068F1\u2069\u201d?", 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        const auto d = open(request(c.kind, c.uuid));
        ASSERT_NE(d, nullptr);
        const bool rightClass[] = {dynamic_cast<KelPresetSaveModal*>(d.get()) != nullptr,
                                   dynamic_cast<KelPresetUpdateModal*>(d.get()) != nullptr,
                                   dynamic_cast<KelPresetEditModal*>(d.get()) != nullptr,
                                   dynamic_cast<KelPresetDeleteModal*>(d.get()) != nullptr,
                                   dynamic_cast<KelPresetReplaceModal*>(d.get()) != nullptr};
        EXPECT_TRUE(rightClass[c.kind]);
        EXPECT_EQ(blockText(*d->mFields.front()), c.title);
        EXPECT_EQ(d->mFields.size(), c.rows);
        EXPECT_EQ(d->mFocusOrder.size(), c.focusEntries);
        // The form holds the rows as its children, in order, each visible.
        ASSERT_EQ(d->getNumChildComponents(), int(c.rows));
        for (int i = 0; i < int(c.rows); ++i)
        {
            EXPECT_EQ(d->getChildComponent(i), d->mFields[size_t(i)].get());
            EXPECT_TRUE(d->getChildComponent(i)->isVisible());
        }
        EXPECT_NE(dynamic_cast<KelTextButtonRow*>(d->mFields.back().get()), nullptr) << "the buttons come last";
        // The dialog keeps its request unchanged, which the actions read again when they submit.
        EXPECT_EQ(d->mSettings.entries, request(c.kind, c.uuid).entries);
    }
}

TEST_F(PresetDialogBase, RequestsThatBuildNothingOrThrow)
{
    // An unknown kind gives a null dialog without throwing, unlike a known kind that lacks its
    // preset.
    EXPECT_EQ(open(request(7)), nullptr);
    EXPECT_EQ(open(request(-1)), nullptr);

    KelModalViewer::ModalSettings noKind;
    noKind.entries[3] = juce::String("u-1");
    // The first request has a preset but no kind. The other four have a kind that needs a preset
    // but name none.
    for (const KelModalViewer::ModalSettings& r : {noKind, request(1), request(2), request(3), request(4)})
    {
        // Caught by hand so that the message can be checked as well as the type. An exception of
        // another type leaves the loop and fails the test.
        try
        {
            open(r);
            ADD_FAILURE() << "built a dialog without its key";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "MRVChecked: value not valid");
        }
    }
}

TEST_F(PresetDialogBase, NewPresetRowsAndInitialValues)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    ASSERT_NE(d, nullptr);
    // Rows 0, 5 and 7 have no member of their own and are taken from mFields, so this fixes the
    // count of eight and the places of the five named rows. The link and the buttons are checked
    // further down.
    EXPECT_EQ(rowsOf(*d), (std::vector<juce::Component*>{d->mFields[0].get(), d->mNameField.get(),
                                                          d->mNotesField.get(), d->mMakeDefaultField.get(),
                                                          d->mUrlField.get(), d->mFields[5].get(),
                                                          d->mErrorText.get(), d->mFields[7].get()}));
    EXPECT_EQ(focusOf(*d), (std::vector<juce::Component*>{d->mNameField->editor.get(), d->mNotesField->editor.get(),
                                                           d->mMakeDefaultField->child.get(),
                                                           d->mUrlField->editor.get(), &button(*d, 0),
                                                           &button(*d, 1)}));

    EXPECT_EQ(d->mNameField->editor->getText(), "");
    EXPECT_TRUE(d->mNameField->editor->showsPlaceholder()) << "\"New Preset\" stands in the empty field";
    EXPECT_EQ(d->mNameField->painter().label, "Preset Name");
    EXPECT_FALSE(d->mNameField->painter().optional);
    EXPECT_EQ(d->mNotesField->painter().label, "Notes");
    EXPECT_TRUE(d->mNotesField->painter().optional);
    EXPECT_EQ(d->mMakeDefaultField->painter().label, "Make Default");
    EXPECT_EQ(d->mMakeDefaultField->child->state(), 0);
    // A cycling button changes state on each press, which is what makes this one a toggle.
    EXPECT_TRUE(d->mMakeDefaultField->child->cycles);

    const KelTextEditor& url = *d->mUrlField->editor;
    EXPECT_EQ(d->mUrlField->painter().label, "Preset URL");
    EXPECT_EQ(url.getText(), capturedUrl);
    EXPECT_TRUE(url.isReadOnly());
    EXPECT_EQ(url.textStyle().fontId, 1);
    EXPECT_FLOAT_EQ(url.textStyle().size, 16.0f);
    EXPECT_EQ(d->mNameField->editor->textStyle().fontId, 0);

    const auto* link = dynamic_cast<KelClickableLink*>(d->mFields[5].get());
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->getURL().toString(true).endsWith("#copypaste"));
    EXPECT_TRUE(isFloatingField(*link));
    // The negative y lifts the link out of the column's flow: it starts 28 units above the bottom
    // of the URL field and, being 24 high, ends 4 units above it.
    EXPECT_EQ(link->getBounds(), juce::Rectangle<int>(326, -28, 30, 24));

    EXPECT_EQ(d->mErrorText->getBounds(), juce::Rectangle<int>(0, 10, 220, 30));
    EXPECT_EQ(blockText(*d->mErrorText), "");
    EXPECT_EQ(d->mFields[7]->getBounds(), juce::Rectangle<int>(0, 0, 166, 40));
}

TEST_F(PresetDialogBase, TheLinkSitsBesideTheUrlFieldAndTheColumnIsCentred)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    // Rows sit at offsets within the layout, so each one's own area is converted to dialog
    // coordinates before two rows are compared.
    const auto placed = [&](const juce::Component& c) { return d->getLocalArea(&c, c.getLocalBounds()); };
    const auto url = placed(*d->mUrlField), link = placed(*d->mFields[5]);
    EXPECT_EQ(link.getX(), url.getRight()) << "just past the field";
    EXPECT_EQ(link.getY(), url.getBottom() - 28) << "on the line of the row above it, without a slot";
    // The error row keeps its usual gap of 10 below the URL field, which shows that the link
    // between them in mFields takes up no height.
    EXPECT_EQ(placed(*d->mErrorText).getY(), url.getBottom() + 10);
    // The 300-unit column (the toggle row is the widest) sits in the middle.
    EXPECT_EQ(placed(*d->mMakeDefaultField).getX(), (552 - 300) / 2);
}

TEST_F(PresetDialogBase, EditStartsFromThePresetAndItsDefaultState)
{
    const auto notDefault = open<KelPresetEditModal>(request(2, "u-1"));
    EXPECT_EQ(notDefault->mNameField->editor->getText(), "U1");
    EXPECT_FALSE(notDefault->mNameField->editor->showsPlaceholder());
    EXPECT_EQ(notDefault->mNotesField->editor->getText(), "n1");
    EXPECT_EQ(notDefault->mMakeDefaultField->child->state(), 0);

    // The toggle takes its state when the dialog is built, so a new dialog is opened after the
    // default has changed.
    ASSERT_TRUE(store->setFavoritePreset(indexOf("u-1")));
    const auto isDefault = open<KelPresetEditModal>(request(2, "u-1"));
    EXPECT_EQ(isDefault->mMakeDefaultField->child->state(), 1);

    // A preset gone since the request was made: "None" and an empty note.
    const auto gone = open<KelPresetEditModal>(request(2, "gone"));
    EXPECT_EQ(blockText(*gone->mFields.front()), "Edit \u201c\u2068None\u2069\u201d");
    EXPECT_EQ(gone->mNameField->editor->getText(), "None");
    EXPECT_EQ(gone->mNotesField->editor->getText(), "");
}

TEST_F(PresetDialogBase, UpdateShowsTheUrlAndTheExplanation)
{
    const auto d = open<KelPresetUpdateModal>(request(1, "u-2"));
    EXPECT_EQ(d->mUrlField->editor->getText(), capturedUrl);
    // No field here can be edited, so focus starts on the URL, ready to be copied.
    EXPECT_EQ(d->mFocusOrder.front(), d->mUrlField->editor);
    const juce::Component& explanation = *d->mFields[3];
    EXPECT_EQ(blockText(explanation),
              "Copy and paste this URL into any\nPlinthwave to instantly set all controls to this preset. ");
    EXPECT_EQ(explanation.getX(), 0);
    EXPECT_EQ(explanation.getY(), 12);
    EXPECT_EQ(explanation.getWidth(), 296);
    // The height depends on the font, so it is given a lower bound of 28 instead of an exact
    // value.
    EXPECT_GE(explanation.getHeight(), 2 * 14) << "two lines at least";
}

TEST_F(PresetDialogBase, ButtonsAndFieldsTakeTheDialogColours)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    // The expected colours are derived from the dialog's own field colour, so a change of palette
    // does not break the test, but a change in how they relate does.
    const juce::Colour field(d->scaffold->findColour(0x3000002));
    // The confirming button is a fifth of the way from the field colour to white: a channel of 100
    // becomes about 131. "Cancel" keeps the plain field colour.
    EXPECT_EQ(button(*d, 0).scaffold->findColour(KelTextButton::backgroundOff),
              field.interpolatedWith(juce::Colours::white, 0.2f).getARGB());
    EXPECT_EQ(button(*d, 1).scaffold->findColour(KelTextButton::backgroundOff), field.getARGB());
    for (size_t i : {0u, 1u})
    {
        // As ARGB this is white with alpha 0xB2, 178 of 255, or about 70 percent opaque.
        EXPECT_EQ(button(*d, i).scaffold->findColour(KelTextButton::outlineOff), 0xB2FFFFFFu);
        EXPECT_FALSE(button(*d, i).cycles);
        EXPECT_TRUE(button(*d, i).getWantsKeyboardFocus());
    }
    EXPECT_EQ(d->mNameField->editor->scaffold->findColour(KelTextEditor::backgroundColourId), field.getARGB());
}

TEST_F(PresetDialogBase, TabOrderWrapsAtBothEnds)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    auto traverser = d->createKeyboardFocusTraverser();
    const auto& order = d->mFocusOrder;
    // A component that is not in the focus order: Tab from it enters at the first entry, Shift+Tab
    // at the last.
    juce::Component outsider;

    EXPECT_EQ(traverser->getDefaultComponent(d.get()), order.front().get());
    // Written as i + 1 < size so that an empty order does not wrap below zero. Six entries give
    // five neighbouring pairs, each checked both ways; the step around the ends follows below.
    for (size_t i = 0; i + 1 < order.size(); ++i)
    {
        EXPECT_EQ(traverser->getNextComponent(order[i].get()), order[i + 1].get());
        EXPECT_EQ(traverser->getPreviousComponent(order[i + 1].get()), order[i].get());
    }
    EXPECT_EQ(traverser->getNextComponent(order.back().get()), order.front().get()) << "Tab from Cancel";
    EXPECT_EQ(traverser->getPreviousComponent(order.front().get()), order.back().get()) << "Shift+Tab from the name";
    EXPECT_EQ(traverser->getNextComponent(&outsider), order.front().get());
    EXPECT_EQ(traverser->getPreviousComponent(&outsider), order.back().get());
    EXPECT_EQ(traverser->getAllComponents(d.get()), focusOf(*d));

    // Children ask their dialog: the rows create no traverser of their own.
    auto fromField = d->mNameField->editor->createKeyboardFocusTraverser();
    EXPECT_EQ(fromField->getNextComponent(d->mNameField->editor.get()), d->mNotesField->editor.get());

    // A dialog without focus entries gives the component back.
    d->mFocusOrder.clear();
    // The traverser was made before the list was cleared, so it has to read the dialog's current
    // focus order and not a copy.
    EXPECT_EQ(traverser->getDefaultComponent(d.get()), nullptr);
    EXPECT_EQ(traverser->getNextComponent(&outsider), &outsider);
    EXPECT_EQ(traverser->getPreviousComponent(&outsider), &outsider);
}

TEST_F(PresetDialogBase, ReturnSubmitsFromAFieldAndActivatesAFocusedButton)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    const std::string before = userText();

    // Return in the empty name field reaches the dialog: the error, no close.
    EXPECT_TRUE(deliverKey(*d->mNameField->editor, returnKey));
    // The name is checked before anything is saved, so a refused submit sends the editor no event.
    EXPECT_EQ(blockText(*d->mErrorText), "Preset name is required");
    EXPECT_TRUE(editor.events.empty());

    // Return on "Cancel" is that button's: one step back, nothing written.
    EXPECT_TRUE(deliverKey(button(*d, 1), returnKey));
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    // Compared with the text from before both key presses, so this covers the refused submit as
    // well as "Cancel".
    EXPECT_EQ(userText(), before);

    // Other keys pass on to the editor window.
    EXPECT_FALSE(d->keyPressed(juce::KeyPress('s', {}, 's')));
    EXPECT_FALSE(d->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST_F(PresetDialogBase, ASecondErrorReplacesTheFirst)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    d->showError("Preset name is required");
    // Kept from the first call, so that a second message stacked under the first would show as a
    // larger area.
    const juce::Rectangle<int> once = d->mErrorText->getBounds();
    // With a message the row moves up to an offset of 6; the empty row sits at 10.
    EXPECT_EQ(once.getY(), 6);
    EXPECT_EQ(once.getWidth(), 220);
    EXPECT_GT(once.getHeight(), 18);

    d->showError("Preset name is required");
    EXPECT_EQ(d->mErrorText->getBounds(), once) << "not appended below the first";
    d->showError("Other");
    EXPECT_EQ(blockText(*d->mErrorText), "Other");
    // Still the eight rows the dialog was built with: the existing error row is filled again, no
    // row is added.
    EXPECT_EQ(d->mFields.size(), 8u);
}

TEST_F(PresetDialogBase, AnErrorInADialogWithoutAnErrorRowGoesAboveTheButtons)
{
    const auto d = open(request(3, "u-1"));
    // The delete dialog starts with a title and buttons alone, so showError has to make the error
    // row itself.
    ASSERT_EQ(d->mErrorText, nullptr);
    d->showError("Something");
    ASSERT_NE(d->mErrorText, nullptr);
    ASSERT_EQ(d->mFields.size(), 3u);
    // The new row goes in at index 1, between the title at 0 and the buttons, which move to 2.
    EXPECT_EQ(d->mFields[1], d->mErrorText);
    EXPECT_NE(dynamic_cast<KelTextButtonRow*>(d->mFields[2].get()), nullptr);
    // The child order has to follow mFields, so the row is inserted among the children too and not
    // appended after the buttons.
    EXPECT_EQ(d->getChildComponent(1), d->mErrorText.get());
    EXPECT_EQ(d->mFocusOrder.size(), 2u) << "the message takes no focus";
}

TEST_F(PresetDialogBase, TheToggleCyclesOnClickAndReturn)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    KelTextButton& toggle = *d->mMakeDefaultField->child;
    // The toggle handles Return itself, so the key does not travel up to the dialog, where Return
    // submits. Two presses take the state from 0 to 1 and back.
    EXPECT_TRUE(deliverKey(toggle, returnKey));
    EXPECT_EQ(toggle.state(), 1);
    EXPECT_TRUE(deliverKey(toggle, returnKey));
    EXPECT_EQ(toggle.state(), 0);
    EXPECT_TRUE(editor.events.empty()) << "Return on the toggle does not submit";
}
