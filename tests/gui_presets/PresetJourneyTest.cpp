// A user's way through the preset browser in the real window, driven by the X
// server's own input (xdotool): open the browser from the toolbar, save the
// settings under a typed name, find the row, rename it, make it the default,
// drag it to the top of its section and delete it, reading the user file back
// as JSON after every step; then a save into a file that cannot be written
// shows the failure in the dialog and leaves the file as it was.
// GUI: runs under xvfb-run with xdotool installed.
#include "BareXDisplay.h"
#include "KelAudioProcessorEditor.h"
#include "MessageLoop.h"
#include "PassThroughDspHost.h"
#include "PresetTestSupport.h"
#include "TemporaryPreferenceFolder.h"

#include <ExclusiveFileLock.h>
#include <KelPresetDialogs.h>
#include <KelPresetView.h>
#include <TaskButtonIds.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
const char* const userPresets = R"({"PW3X": {"sections": [
    {"section": "User", "presets": [
        {"name": "U1", "uuid": "u-1", "values": {"5": 1}},
        {"name": "U2", "uuid": "u-2", "values": {"5": 2}}]}]}})";

const char* const factoryPresets = R"({"PW3X": {"sections": [
    {"section": "Factory", "presets": [
        {"name": "F1", "uuid": "f-1", "values": {"5": 3}}]}]}})";

bool runQuietly(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class PresetJourney : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!display().available())
            GTEST_SKIP() << "no X display";
        if (!runQuietly("xdotool version"))
            GTEST_SKIP() << "no xdotool";
        presettest::writeFile(userFile, userPresets);
        presettest::writeFile(factoryFile, factoryPresets);
        // The pointer starts outside the window, not where the last test's window took its last click.
        ASSERT_TRUE(runQuietly("xdotool mousemove --sync 1 1"));
        processor = std::make_unique<KelAudioProcessor>(PassThroughDspHost::make, PresetPaths{userFile, factoryFile});
        editor = std::make_unique<KelAudioProcessorEditor>(*processor);
        editor->setTopLeftPosition(30, 30);
        editor->setName("preset-journey-" + juce::Uuid().toDashedString());
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        // Mapped, as the X server sees it: a click sent earlier would reach the root window.
        const std::string mapped = "xdotool search --onlyvisible --name " + editor->getName().toStdString();
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return runQuietly(mapped); })) << "the window is mapped";
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        mrvtest::dispatchPendingMessages();
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        processor.reset();
    }

    static BareXDisplay& display()
    {
        static BareXDisplay bare;
        return bare;
    }

    // ---- Input through the X server ----

    void xdotool(const std::string& arguments)
    {
        ASSERT_TRUE(runQuietly("xdotool " + arguments)) << arguments;
        mrvtest::dispatchPendingMessages();
    }

    void moveTo(const juce::Component& c, juce::Point<int> local)
    {
        const juce::Point<int> at = c.localPointToGlobal(local);
        xdotool("mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y));
    }

    void click(const juce::Component& c, int button = 1)
    {
        moveTo(c, c.getLocalBounds().getCentre());
        xdotool("click " + std::to_string(button));
    }

    // A click into the field, which gives the window and the field the keyboard, then the text.
    void typeInto(juce::Component& field, const std::string& text)
    {
        click(field);
        type(text);
    }

    void keys(const std::string& names) { xdotool("key --delay 40 " + names); }
    void type(const std::string& text) { xdotool("type --delay 40 '" + text + "'"); }

    // Runs the message loop for a while: the menu's hover tracking runs on a timer.
    static void pumpFor(int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + juce::uint32(milliseconds);
        mrvtest::dispatchUntil([end] { return juce::Time::getMillisecondCounter() >= end; });
    }

    // The row's context menu, then a click on its item at that position below
    // the menu's title: 1 Make Default, 2 Edit, 4 Delete.
    void chooseFromRowMenu(const std::string& name, int item)
    {
        juce::Desktop& desktop = juce::Desktop::getInstance();
        const int windows = desktop.getNumComponents();
        // On a two-core machine the first right-click after the list was
        // rebuilt is at times lost (still open: why); a second one is allowed.
        bool opened = false;
        for (int attempt = 0; attempt < 2 && !opened; ++attempt)
        {
            pumpFor(400);
            KelPresetElement* row = findRow(name);
            ASSERT_NE(row, nullptr) << name;
            click(*row, 3);
            opened = mrvtest::dispatchUntil([&] { return desktop.getNumComponents() > windows; });
        }
        ASSERT_TRUE(opened) << "the menu opens";
        juce::Component* menu = desktop.getComponent(desktop.getNumComponents() - 1);
        std::vector<juce::Component*> items;
        for (juce::Component* child : menu->getChildren())
            if (child->isVisible())
                items.push_back(child);
        std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->getY() < b->getY(); });
        ASSERT_EQ(items.size(), 5u) << "title, Make Default, Edit, Update, Delete";
        pumpFor(300);
        moveTo(*items[size_t(item)], items[size_t(item)]->getLocalBounds().getCentre());
        pumpFor(200);
        xdotool("click 1");
    }

    // ---- What the window shows ----

    KelPresetElement* findRow(const std::string& name)
    {
        for (const auto& header : editor->presetView().list()->headers())
            for (const auto& row : header->rows())
                if (row->record().name.toStdString() == name)
                    return row.get();
        return nullptr;
    }

    // The user section's rows as the browser lists them.
    std::vector<std::string> listedNames()
    {
        std::vector<std::string> names;
        const auto& headers = editor->presetView().list()->headers();
        if (!headers.empty())
            for (const auto& row : headers.front()->rows())
                names.push_back(row->record().name.toStdString());
        return names;
    }

    // The list is rebuilt asynchronously after each reload; rows are clicked
    // where the new list puts them.
    bool waitForListed(const std::vector<std::string>& names)
    {
        return mrvtest::dispatchUntil([&] { return listedNames() == names; });
    }

    KelPresetModal* dialog()
    {
        if (editor->modalState() != KelAudioProcessorEditor::KelModalState::presetDialog)
            return nullptr;
        return dynamic_cast<KelPresetModal*>(editor->modalViewer().content.get());
    }

    bool waitForDialog()
    {
        return mrvtest::dispatchUntil([this] { return dialog() != nullptr; });
    }

    bool waitForBrowser()
    {
        return mrvtest::dispatchUntil([this] {
            return editor->modalState() == KelAudioProcessorEditor::KelModalState::presetBrowser;
        });
    }

    // ---- The user file ----

    // The file parsed; a test failure when it is not valid JSON.
    juce::var userJson()
    {
        juce::var root;
        const juce::Result parsed = juce::JSON::parse(userFile.loadFileAsString(), root);
        EXPECT_TRUE(parsed.wasOk()) << parsed.getErrorMessage() << "\n" << userFile.loadFileAsString();
        return root;
    }

    // The names of the first section's presets, in file order.
    std::vector<std::string> userNames()
    {
        std::vector<std::string> names;
        const juce::var presets = userJson()["PW3X"]["sections"][0]["presets"];
        if (const auto* list = presets.getArray())
            for (const auto& preset : *list)
                names.push_back(preset["name"].toString().toStdString());
        return names;
    }

    juce::String uuidOf(const std::string& name)
    {
        const juce::var presets = userJson()["PW3X"]["sections"][0]["presets"];
        if (const auto* list = presets.getArray())
            for (const auto& preset : *list)
                if (preset["name"].toString().toStdString() == name)
                    return preset["uuid"].toString();
        return {};
    }

    void openBrowser()
    {
        click(*editor->mainToolbar().buttons.at(TaskButton::presets));
        ASSERT_TRUE(waitForBrowser()) << "the preset-name button opens the browser";
        ASSERT_TRUE(editor->presetView().isShowing());
    }

    // The new-preset dialog from the browser's Plus button, with name typed and Return pressed.
    void saveAs(const std::string& name)
    {
        click(*editor->presetView().buttons()[0].button);
        ASSERT_TRUE(waitForDialog()) << "Plus opens the new-preset dialog";
        auto* save = dynamic_cast<KelPresetSaveModal*>(dialog());
        ASSERT_NE(save, nullptr);
        // The dialog opens with the keyboard in its name field: no click needed.
        ASSERT_TRUE(mrvtest::dispatchUntil([&] { return save->mNameField->editor->hasKeyboardFocus(false); }));
        type(name);
        EXPECT_EQ(save->mNameField->editor->getText(), juce::String(name));
        keys("Return");
    }

    TemporaryPreferenceFolder preferenceFolder;
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    presettest::TempFolder folder;
    juce::File userFile = folder.root.getChildFile("Music/Mervane/MrvUserPresets.json");
    juce::File factoryFile = folder.root.getChildFile("Factory/KePresets.json");
    std::unique_ptr<KelAudioProcessor> processor;
    std::unique_ptr<KelAudioProcessorEditor> editor;
};

TEST_F(PresetJourney, SaveFindRenameFavourMoveAndDeleteThroughTheWindow)
{
    openBrowser();

    // Save under a typed name: appended to the user section, made current.
    saveAs("Journey");
    ASSERT_TRUE(waitForBrowser()) << "the dialog goes back to the browser after saving";
    EXPECT_EQ(userNames(), (std::vector<std::string>{"U1", "U2", "Journey"}));
    const juce::String uuid = uuidOf("Journey");
    ASSERT_TRUE(uuid.isNotEmpty());

    // Find its row in the rebuilt list.
    ASSERT_TRUE(waitForListed({"U1", "U2", "Journey"}));
    EXPECT_EQ(processor->mPresetController->getLastPresetName(), "Journey");

    // Rename through the edit dialog: the name field holds the old name.
    chooseFromRowMenu("Journey", 2);
    ASSERT_TRUE(waitForDialog()) << "Edit opens the edit dialog";
    auto* edit = dynamic_cast<KelPresetEditModal*>(dialog());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->mNameField->editor->getText(), "Journey");
    click(*edit->mNameField->editor);
    keys("ctrl+a"); // typed over the whole old name
    type("Renamed");
    EXPECT_EQ(edit->mNameField->editor->getText(), "Renamed");
    keys("Return");
    ASSERT_TRUE(waitForBrowser());
    EXPECT_EQ(userNames(), (std::vector<std::string>{"U1", "U2", "Renamed"}));
    EXPECT_EQ(uuidOf("Renamed"), uuid) << "a rename keeps the identifier";
    ASSERT_TRUE(waitForListed({"U1", "U2", "Renamed"}));

    // Make it the default: the file names it, and its row draws the star.
    chooseFromRowMenu("Renamed", 1);
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return userJson()["PW3X"]["favorite"].toString() == uuid; }))
        << userFile.loadFileAsString();
    ASSERT_TRUE(mrvtest::dispatchUntil([&] {
        const KelPresetElement* row = findRow("Renamed");
        return row != nullptr && row->painter()->mDefaultIndex.load() == row->presetIndex();
    }));
    EXPECT_EQ(userNames(), (std::vector<std::string>{"U1", "U2", "Renamed"}));

    // Drag it above the first row of its section.
    {
        KelPresetElement* row = findRow("Renamed");
        KelPresetElement* first = findRow("U1");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(first, nullptr);
        moveTo(*row, row->getLocalBounds().getCentre());
        xdotool("mousedown 1");
        const juce::Point<int> from = row->localPointToGlobal(row->getLocalBounds().getCentre());
        const juce::Point<int> to = first->localPointToGlobal(juce::Point<int>(first->getWidth() / 2, 2));
        for (int step = 1; step <= 8; ++step)
        {
            const int y = from.y + (to.y - from.y) * step / 8;
            xdotool("mousemove --sync " + std::to_string(to.x) + " " + std::to_string(y));
        }
        xdotool("mouseup 1");
    }
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return userNames().front() == "Renamed"; }))
        << userFile.loadFileAsString();
    EXPECT_EQ(userNames(), (std::vector<std::string>{"Renamed", "U1", "U2"}));
    EXPECT_EQ(userJson()["PW3X"]["favorite"].toString(), uuid) << "a move keeps the favourite";
    ASSERT_TRUE(waitForListed({"Renamed", "U1", "U2"}));

    // Delete through the delete dialog's submit button.
    chooseFromRowMenu("Renamed", 4);
    ASSERT_TRUE(waitForDialog()) << "Delete opens the delete dialog";
    KelPresetModal* confirm = dialog();
    ASSERT_NE(dynamic_cast<KelPresetDeleteModal*>(confirm), nullptr);
    ASSERT_GE(confirm->mFocusOrder.size(), 2u);
    click(*confirm->mFocusOrder[confirm->mFocusOrder.size() - 2]);
    ASSERT_TRUE(waitForBrowser());
    EXPECT_EQ(userNames(), (std::vector<std::string>{"U1", "U2"}));
    EXPECT_TRUE(uuidOf("Renamed").isEmpty());
    EXPECT_TRUE(waitForListed({"U1", "U2"}));
}

TEST_F(PresetJourney, ASaveThatCannotBeWrittenIsReportedAndLosesNothing)
{
    const std::string before = presettest::readFile(userFile);
    // The write fails as on a full disk, for root too.
    presettest::FailingWrites failing;
    processor->mPresetController->writeFaults = failing.faults();

    openBrowser();
    saveAs("Lost");
    const juce::String told = juce::String(presetNotSavedText) + "\nNo space left on the disk: " + userFile.getFullPathName();
    ASSERT_TRUE(mrvtest::dispatchUntil([this, told] {
        return dialog() != nullptr && dialog()->mErrorText != nullptr && dialog()->mErrorText->getTitle() == told;
    })) << "the dialog stays and says why the save failed";
    EXPECT_NE(dynamic_cast<KelPresetSaveModal*>(dialog()), nullptr);
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(presettest::readFile(userFile), before);
    EXPECT_EQ(userNames(), (std::vector<std::string>{"U1", "U2"}));
    for (const PresetRecord& preset : processor->mPresetController->presets)
        EXPECT_NE(preset.name, "Lost");
}

// A save that ends while another window is active (it waited for another
// writer of the file): once the user is back in this window, the browser's
// keys work again.
TEST_F(PresetJourney, AChangeEndingWhileAnotherWindowIsActiveLeavesTheBrowsersKeysWorking)
{
    openBrowser();
    juce::Component other;
    other.setName("preset-journey-other-" + juce::Uuid().toDashedString());
    other.setWantsKeyboardFocus(true);
    other.setBounds(700, 30, 200, 100);
    other.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    other.setVisible(true);
    const std::string otherWindow = "search --onlyvisible --name " + other.getName().toStdString();
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return runQuietly("xdotool " + otherWindow); }));

    std::optional<mrvfiles::ExclusiveFileLock> elsewhere;
    elsewhere.emplace(userFile.getFullPathName().toStdString(), std::chrono::milliseconds(0));
    ASSERT_TRUE(elsewhere->holds());
    saveAs("Later"); // waits for the lock
    xdotool(otherWindow + " windowfocus --sync");
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return other.hasKeyboardFocus(false); })) << "the other window is active";
    elsewhere.reset();
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !processor->mPresetController->changesPending(); }));
    ASSERT_TRUE(waitForBrowser()) << "the dialog closed";
    ASSERT_TRUE(waitForListed({"U1", "U2", "Later"}));
    pumpFor(200);

    xdotool("search --onlyvisible --name " + editor->getName().toStdString() + " windowfocus --sync");
    pumpFor(200);
    keys("e");
    ASSERT_TRUE(waitForDialog()) << "'e' opens the edit dialog of the current preset";
    EXPECT_NE(dynamic_cast<KelPresetEditModal*>(dialog()), nullptr);
    other.removeFromDesktop();
}
} // namespace
