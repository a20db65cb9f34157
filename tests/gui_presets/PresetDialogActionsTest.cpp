// What the preset dialogs do to a real preset store over temporary files:
// name validation and clashes, the replace dialog on top of the new-preset
// dialog, the default-preset rule, update, edit and delete, and writes that
// fail on a read-only folder, which are told and lose nothing.
#include "DialogFixture.h"

#include <ExclusiveFileLock.h>
#include <ParameterConversions.h>

#include <set>
#include <stdexcept>

using namespace dialogtest;

namespace
{
KelTextButton& button(const KelPresetModal& d, size_t i)
{
    return dynamic_cast<KelTextButton&>(*d.mFocusOrder.at(d.mFocusOrder.size() - 2 + i));
}

bool identifiersAreUnique(const KelPresetController& store)
{
    std::set<juce::String> seen;
    for (const PresetRecord& p : store.presets)
        if (!seen.insert(p.uuid).second)
            return false;
    return true;
}
} // namespace

class PresetDialogActions : public DialogFixture
{
protected:
    void SetUp() override { start(); }

    // A press, and whatever it handed the store told back.
    void click(KelTextButton& b)
    {
        deliverKey(b, returnKey);
        settle();
    }

    // Types into the new-preset dialog and presses "Save".
    std::shared_ptr<KelPresetSaveModal> saveAs(const juce::String& name, const juce::String& notes = {},
                                               bool makeDefault = false)
    {
        auto d = open<KelPresetSaveModal>(request(0));
        d->mNameField->editor->setText(name);
        d->mNotesField->editor->setText(notes);
        if (makeDefault)
            click(*d->mMakeDefaultField->child);
        click(button(*d, 0));
        return d;
    }
};

TEST_F(PresetDialogActions, AnEmptyNameIsRefusedAndNothingIsWritten)
{
    const std::string before = userText();
    const auto d = saveAs("", "kept");
    EXPECT_EQ(blockText(*d->mErrorText), "Preset name is required");
    EXPECT_TRUE(editor.events.empty()) << "the dialog stays";
    EXPECT_EQ(userText(), before);
    EXPECT_EQ(d->mNotesField->editor->getText(), "kept");

    // Corrected in the same dialog, it saves.
    d->mNameField->editor->setText("Fixed");
    click(button(*d, 0));
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    EXPECT_EQ(listed(), "User:[U1,U2,U3,Fixed] More:[U4] Fa:[F1,F2] Fb:[F3]");
}

TEST_F(PresetDialogActions, ANewNameIsSavedWithTheCapturedUrlAndValues)
{
    const auto d = open<KelPresetSaveModal>(request(0));
    host.setPlain(5, -3.0f); // moved after the dialog opened: not what is saved
    d->mNameField->editor->setText("Bright");
    d->mNotesField->editor->setText("for vocals");
    click(button(*d, 0));

    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    EXPECT_EQ(listed(), "User:[U1,U2,U3,Bright] More:[U4] Fa:[F1,F2] Fb:[F3]");
    const PresetRecord& saved = store->presets[3];
    EXPECT_EQ(saved.note, "for vocals");
    EXPECT_EQ(saved.kind, kUserPresetKind);
    ASSERT_TRUE(saved.values[5].valid);
    EXPECT_FLOAT_EQ(saved.values[5].value, convertToNormalised(5, 4.5f));
    EXPECT_NE(userText().find(capturedUrl.toStdString()), std::string::npos);
    EXPECT_EQ(defaultName(), "F1") << "the toggle was off";
    EXPECT_TRUE(identifiersAreUnique(*store));
}

TEST_F(PresetDialogActions, WhichNamesClashAndWhichAreNew)
{
    struct Case
    {
        const char* typed;
        const char* clash; // the UUID the replace request names, or null for a new preset
    };
    const Case cases[] = {
        {"U2", "u-2"},  // a user preset
        {"F1", "f-1"},  // a factory preset
        {"U4", "u-4"},  // a user preset of the second section
        {"u2", nullptr}, // letter case matters
        {"U2 ", nullptr},
        {"   ", nullptr}, // spaces only are a name
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        start();
        editor.events.clear();
        editor.opened.clear();
        const size_t count = store->presets.size();
        saveAs(c.typed, "notes", true);
        if (c.clash != nullptr)
        {
            ASSERT_EQ(editor.events, std::vector<std::string>{"open:4"});
            const auto& e = editor.opened[0].entries;
            EXPECT_TRUE(editor.opened[0].dismissable);
            EXPECT_EQ(e.at(3).toString(), c.clash);
            EXPECT_EQ(e.at(1).toString(), c.typed);
            EXPECT_EQ(e.at(2).toString(), "notes");
            EXPECT_TRUE(e.at(4).isBool());
            EXPECT_TRUE(static_cast<bool>(e.at(4)));
            EXPECT_EQ(store->presets.size(), count) << "nothing written before the replace dialog";
        }
        else
        {
            EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
            ASSERT_EQ(store->presets.size(), count + 1);
            EXPECT_EQ(store->presets[3].name, c.typed);
            EXPECT_EQ(defaultName(), c.typed) << "the toggle was on";
        }
    }
}

TEST_F(PresetDialogActions, ReplaceOverwritesAUserPresetInPlaceAndClosesBoth)
{
    saveAs("U2", "new notes");
    ASSERT_EQ(editor.opened.size(), 1u);
    const auto replace = open(editor.opened[0]);
    EXPECT_EQ(blockText(*replace->mFields.front()), "Replace \u201c\u2068U2\u2069\u201d?");
    click(button(*replace, 0));

    EXPECT_EQ(editor.events, (std::vector<std::string>{"open:4", "close:2"}));
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    const PresetRecord& u2 = store->presets[1];
    EXPECT_EQ(u2.uuid, "u-2");
    EXPECT_EQ(u2.note, "new notes");
    EXPECT_FLOAT_EQ(u2.values[5].value, convertToNormalised(5, 4.5f));
    EXPECT_EQ(defaultName(), "F1");
}

// A factory preset cannot be rewritten: replacing it makes a new user preset
// with an identifier of its own. A user preset is replaced where it is, in a
// later section too.
TEST_F(PresetDialogActions, ReplacingAFactoryPresetMakesANewOneAndAUserPresetIsReplacedWhereItIs)
{
    saveAs("F1", "mine");
    ASSERT_EQ(editor.opened.size(), 1u);
    click(button(*open(editor.opened[0]), 0));
    EXPECT_TRUE(identifiersAreUnique(*store));
    EXPECT_EQ(store->presets[indexOf("f-1")].note, "first") << "the factory preset is untouched";
    const PresetRecord& added = store->presets[3];
    EXPECT_EQ(added.name, "F1");
    EXPECT_EQ(added.note, "mine");
    EXPECT_EQ(added.sectionIndex, 0);
    EXPECT_NE(added.uuid, "f-1");

    start();
    editor.opened.clear();
    saveAs("U4", "mine");
    ASSERT_EQ(editor.opened.size(), 1u);
    click(button(*open(editor.opened[0]), 0));
    EXPECT_EQ(listed(), "User:[U1,U2,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    EXPECT_EQ(store->presets[indexOf("u-4")].note, "mine");
    EXPECT_TRUE(identifiersAreUnique(*store));
}

TEST_F(PresetDialogActions, CancelInTheReplaceDialogGoesBackOneStepWithoutWriting)
{
    saveAs("U2", "x");
    const std::string before = userText();
    const auto replace = open(editor.opened[0]);
    click(button(*replace, 1));
    EXPECT_EQ(editor.events, (std::vector<std::string>{"open:4", "close:1"}));
    EXPECT_EQ(userText(), before);

    // Going back rebuilds the new-preset dialog from its request: empty again.
    const auto again = open<KelPresetSaveModal>(request(0));
    EXPECT_EQ(again->mNameField->editor->getText(), "");
    EXPECT_EQ(again->mNotesField->editor->getText(), "");
}

TEST_F(PresetDialogActions, AReplaceRequestMissingAnEntryWritesNothing)
{
    saveAs("U2", "x", true);
    const KelModalViewer::ModalSettings full = editor.opened.at(0);
    const std::string before = userText();
    for (int key : {1, 2, 3, 4})
    {
        SCOPED_TRACE(key);
        KelModalViewer::ModalSettings partial = full;
        partial.entries.erase(key);
        if (key == 3)
        {
            EXPECT_THROW(open(partial), std::runtime_error) << "the title needs the preset";
            continue;
        }
        const auto d = open(partial);
        EXPECT_THROW(d->submit(), std::runtime_error);
        EXPECT_EQ(userText(), before);
        // From the button the failure stays inside the dialog.
        editor.events.clear();
        EXPECT_NO_THROW(click(button(*d, 0)));
        EXPECT_TRUE(editor.events.empty());
    }
}

TEST_F(PresetDialogActions, DefaultRuleForEditAndReplace)
{
    // Switching the toggle off on the default moves it to the first factory preset.
    ASSERT_TRUE(store->setFavoritePreset(indexOf("u-3")));
    auto edit = open<KelPresetEditModal>(request(2, "u-3"));
    ASSERT_EQ(edit->mMakeDefaultField->child->state(), 1);
    click(*edit->mMakeDefaultField->child);
    click(button(*edit, 0));
    EXPECT_EQ(defaultName(), "F1");

    // Off on a preset that is not the default changes nothing.
    click(button(*open(request(2, "u-1")), 0));
    EXPECT_EQ(defaultName(), "F1");

    // On makes it the default; through the replace dialog too.
    edit = open<KelPresetEditModal>(request(2, "u-1"));
    click(*edit->mMakeDefaultField->child);
    click(button(*edit, 0));
    EXPECT_EQ(defaultName(), "U1");
    saveAs("U2", "", true);
    click(button(*open(editor.opened.back()), 0));
    EXPECT_EQ(defaultName(), "U2");
}

TEST_F(PresetDialogActions, WithoutFactoryPresetsTheDefaultFallsToTheFirstPreset)
{
    presettest::TempFolder other;
    factoryFile = other.root.getChildFile("none.json"); // no factory file at all
    start(presettest::userFixture, nullptr);
    ASSERT_TRUE(store->setFavoritePreset(indexOf("u-2")));
    ASSERT_EQ(defaultName(), "U2");
    auto edit = open<KelPresetEditModal>(request(2, "u-2"));
    click(*edit->mMakeDefaultField->child);
    click(button(*edit, 0));
    EXPECT_EQ(store->defaultIndex, 0u);
    EXPECT_EQ(defaultName(), "U1");
}

TEST_F(PresetDialogActions, EditRenamesAndRefusesAnEmptyName)
{
    auto d = open<KelPresetEditModal>(request(2, "u-2"));
    d->mNameField->editor->setText("");
    click(button(*d, 0));
    EXPECT_EQ(blockText(*d->mErrorText), "Preset name is required");
    EXPECT_TRUE(editor.events.empty());

    d->mNameField->editor->setText("Renamed");
    d->mNotesField->editor->setText("with notes");
    click(button(*d, 0));
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    EXPECT_EQ(listed(), "User:[U1,Renamed,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    EXPECT_EQ(store->presets[1].note, "with notes");
    EXPECT_EQ(store->presets[1].uuid, "u-2");
}

TEST_F(PresetDialogActions, UpdateKeepsNameNotesAndDefault)
{
    ASSERT_TRUE(store->setFavoritePreset(indexOf("u-1")));
    click(button(*open(request(1, "u-1")), 0));
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});
    const PresetRecord& u1 = store->presets[0];
    EXPECT_EQ(u1.name, "U1");
    EXPECT_EQ(u1.note, "n1");
    EXPECT_FLOAT_EQ(u1.values[5].value, convertToNormalised(5, 4.5f));
    EXPECT_FLOAT_EQ(u1.values[7].value, convertToNormalised(7, 2500.0f));
    EXPECT_EQ(defaultName(), "U1");
}

TEST_F(PresetDialogActions, DeleteRemovesThePresetAndClosesEvenWhenItIsGone)
{
    const auto d = open(request(3, "u-2"));
    click(button(*d, 0));
    EXPECT_EQ(listed(), "User:[U1,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");
    EXPECT_EQ(editor.events, std::vector<std::string>{"close:1"});

    // The same dialog again: the preset has meanwhile disappeared.
    const std::string before = userText();
    click(button(*d, 0));
    EXPECT_EQ(editor.events, (std::vector<std::string>{"close:1", "close:1"}));
    EXPECT_EQ(userText(), before);
}

// A write the system refuses is told with its cause and the path it
// concerns, below the sentence of the dialog's action; nothing is lost.
TEST_F(PresetDialogActions, AFailedWriteIsToldWithItsReasonAndLosesNothing)
{
    // The system's refusal is injected: no permission stops root, and no test fills a disk.
    presettest::FailingWrites failing;
    store->writeFaults = failing.faults();
    const std::string before = userText(), lists = listed();
    const std::string file = userFile.getFullPathName().toStdString();
    const std::string folder = userFile.getParentDirectory().getFullPathName().toStdString();

    struct Case
    {
        KelModalViewer::ModalSettings request;
        int error;
        mrvfiles::WriteStep step;
        std::string message;
    };
    KelModalViewer::ModalSettings replace = request(4, "u-2");
    replace.entries[1] = "U2";
    replace.entries[2] = "n";
    replace.entries[4] = false;
    using mrvfiles::WriteStep;
    const Case cases[] = {
        {request(0), ENOSPC, WriteStep::writeContent,
         "The preset could not be saved.\nNo space left on the disk: " + file},
        {request(1, "u-1"), EACCES, WriteStep::createTemporary,
         "The preset could not be saved.\nNo permission to write in the folder: " + folder},
        {request(2, "u-1"), EROFS, WriteStep::createTemporary,
         "The preset could not be saved.\nThe disk is mounted read-only: " + file},
        {request(3, "u-1"), ENOSPC, WriteStep::writeContent,
         "The preset could not be deleted.\nNo space left on the disk: " + file},
        {replace, EDQUOT, WriteStep::writeContent, "The preset could not be saved.\nThe disk quota is used up: " + file},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request.entries.at(0).toString());
        failing.error = c.error;
        failing.step = c.step;
        editor.events.clear();
        const auto d = open(c.request);
        if (auto* save = dynamic_cast<KelPresetSaveModal*>(d.get()))
            save->mNameField->editor->setText("Typed");
        if (auto* edit = dynamic_cast<KelPresetEditModal*>(d.get()))
            edit->mNameField->editor->setText("Typed");
        click(button(*d, 0));

        EXPECT_TRUE(editor.events.empty()) << "the dialog stays open";
        EXPECT_GT(failing.calls, 0) << "the write was tried";
        failing.calls = 0;
        ASSERT_NE(d->mErrorText, nullptr);
        EXPECT_EQ(blockText(*d->mErrorText), c.message);
        EXPECT_EQ(userText(), before);
        EXPECT_EQ(listed(), lists);
        if (auto* save = dynamic_cast<KelPresetSaveModal*>(d.get()))
        {
            EXPECT_EQ(save->mNameField->editor->getText(), "Typed") << "what was typed stays";
        }
    }
    // A default that cannot be written is told as well.
    auto edit = open<KelPresetEditModal>(request(2, "u-1"));
    click(*edit->mMakeDefaultField->child);
    click(button(*edit, 0));
    EXPECT_EQ(blockText(*edit->mErrorText),
              "The default preset could not be changed.\nThe disk quota is used up: " + file);
    EXPECT_GT(failing.calls, 0) << "the write was tried";
    EXPECT_EQ(defaultName(), "F1");
    EXPECT_EQ(userText(), before);
}

// The file is shared with other windows: a change another window made first is
// told in the dialog, which stays open, and the list shows the file as it is.
TEST_F(PresetDialogActions, AChangeAnotherWindowOvertookIsToldAndTheListShowsTheFile)
{
    presettest::FakeHost otherHost;
    KelPresetController other(&otherHost, PresetPaths{userFile, factoryFile});
    other.init();

    // The preset was deleted there: updating it here is refused.
    ASSERT_TRUE(other.deletePreset(other.findPresetIndex("u-2").get()));
    const std::string afterDelete = userText();
    const auto update = open(request(1, "u-2"));
    click(button(*update, 0));
    EXPECT_TRUE(editor.events.empty()) << "the dialog stays open";
    EXPECT_EQ(blockText(*update->mErrorText), presetGoneText);
    EXPECT_EQ(userText(), afterDelete);
    EXPECT_EQ(listed(), "User:[U1,U3] More:[U4] Fa:[F1,F2] Fb:[F3]");

    // A preset of the same name was saved there: a save here does not replace it.
    const juce::String theirs = other.saveNewPreset("Same", "theirs", "u", capturedValues());
    ASSERT_TRUE(theirs.isNotEmpty());
    const auto save = saveAs("Same", "mine");
    EXPECT_EQ(blockText(*save->mErrorText), presetNameTakenText);
    EXPECT_EQ(store->getPresetNote(theirs).get(), "theirs");
    EXPECT_EQ(listed(), "User:[U1,U3,Same] More:[U4] Fa:[F1,F2] Fb:[F3]");

    // Another writer holds the file: the change waits, then is refused.
    store->lockWait = std::chrono::milliseconds(20);
    const mrvfiles::ExclusiveFileLock busy(userFile.getFullPathName().toStdString(), std::chrono::milliseconds(0));
    ASSERT_TRUE(busy.holds());
    const auto edit = open<KelPresetEditModal>(request(2, "u-1"));
    edit->mNameField->editor->setText("Renamed");
    click(button(*edit, 0));
    EXPECT_EQ(blockText(*edit->mErrorText), presetsBusyText);
    EXPECT_EQ(listed(), "User:[U1,U3,Same] More:[U4] Fa:[F1,F2] Fb:[F3]");
}
