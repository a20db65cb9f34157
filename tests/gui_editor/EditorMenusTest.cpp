// The window's menus as a user opens them in a real window: a right click on
// a control, the menu buttons of the banner toolbar and the options task
// button each show their menu, and closing it returns the window to rest.
#include "EditorFixture.h"
#include "SettingsMenus.h"

#include <KelIndexedControl.h>

#include <ParameterIndex.h>
#include <TaskButtonIds.h>

#include <functional>

namespace
{
using namespace ParameterIndex;

class EditorMenus : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (IsSkipped())
            return;
        editor = openEditor(true);
        // A menu closes at once while no window of the process has had the
        // focus, and without a window manager none gets it unasked.
        editor->toFront(true);
        waitForFirstFrame(*editor);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        mrvtest::dispatchPendingMessages();
    }

    // The items of the open menu's window, or -1 when none is open.
    int shownMenuItems()
    {
        mrvtest::dispatchUntil([this] { return shownMenuWindow() != nullptr; });
        const juce::Component* window = shownMenuWindow();
        return window != nullptr ? window->getNumChildComponents() : -1;
    }

    // Menus are desktop windows of their own beside the editor.
    const juce::Component* shownMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (juce::Component* c = desktop.getComponent(i); c != editor.get() && c->isVisible())
                return c;
        return nullptr;
    }

    // The rows a menu window shows for a model, separators included.
    static int rowsOf(const juce::PopupMenu& menu)
    {
        int rows = 0;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            ++rows;
        return rows;
    }

    // Closes the menu as a click elsewhere does and waits for its callback.
    void closeMenu()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE(mrvtest::dispatchUntil([this] { return editor->hitTest(5, 5); }))
            << "the menu callback never cleared the popup flag";
    }

    std::unique_ptr<KelAudioProcessorEditor> editor;
};

TEST_F(EditorMenus, ARightClickOnAControlOpensItsMenuAndClosingItFreesTheWindow)
{
    KelControl& gain = *editor->controls()[bassGain];
    const juce::Point<float> centre = gain.getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent press(juce::Desktop::getInstance().getMainMouseSource(), centre,
                                 juce::ModifierKeys::rightButtonModifier, juce::MouseInputSource::defaultPressure, 0.0f,
                                 0.0f, 0.0f, 0.0f, &gain, &gain, juce::Time::getCurrentTime(), centre,
                                 juce::Time::getCurrentTime(), 1, false);
    gain.mouseDown(press);
    EXPECT_FALSE(editor->hitTest(5, 5)) << "the window still takes clicks under its menu";
    EXPECT_GT(shownMenuItems(), 0);
    closeMenu();
}

TEST_F(EditorMenus, BannerMenuButtonsShowTheirOwnMenus)
{
    struct Case
    {
        KeTaskButtonId id;
        int items;
    };
    const Case cases[] = {
        {TaskButton::preferences,
         rowsOf(buildPreferencesMenu(editor->preferences(), int(editor->preferences().gpuAcceleration.value),
                                     juce::SystemStats::getOperatingSystemType(), editor->windowPercentInEffect()))},
        {TaskButton::diagnostics, rowsOf(editor->buildDiagnosticsMenu())},
        {TaskButton::language, rowsOf(buildLanguageMenu(editor->getLanguageInEffect()))},
        {TaskButton::midiLearn, rowsOf(buildMidiLearnMenu(editor->midiMapCopy(), false, {}))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        KelTextButton& button = *editor->bannerToolbar().buttons.at(c.id);
        button.clicked.emit(1, unsigned(c.id));
        EXPECT_EQ(shownMenuItems(), c.items);
        closeMenu();
        EXPECT_EQ(button.state(), 0) << "the menu button stays selected after its menu closed";
    }
}

TEST_F(EditorMenus, TheOptionsTaskButtonShowsTheWindowsMenu)
{
    editor->taskButtons().buttons.at(TaskButton::pluginOptions)->clicked.emit(0, TaskButton::pluginOptions);
    EXPECT_FALSE(editor->hitTest(5, 5));
    EXPECT_GT(shownMenuItems(), 0);
    closeMenu();
}

// Every menu of the window is drawn at the window's scale: its window's
// desktop scale is the zoom and its items grow with it (a menu at 1x under a
// window at 200 % reads half as large as everything else).
TEST_F(EditorMenus, MenusFollowTheWindowScale)
{
    struct Opener
    {
        const char* name;
        std::function<void(KelAudioProcessorEditor&)> open;
    };
    const Opener openers[] = {
        {"context menu", [](KelAudioProcessorEditor& e) { e.showParameterMenu({300, 370}, &e.rootLayer()); }},
        {"banner menu", [](KelAudioProcessorEditor& e) {
             e.bannerToolbar().buttons.at(TaskButton::language)->clicked.emit(1, unsigned(TaskButton::language));
         }},
        {"value list", [](KelAudioProcessorEditor& e) {
             e.setAdvancedPaneOpen(true, true);
             auto& mode = static_cast<KelIndexedControl&>(*e.controls()[processingMode]);
             mode.showValueMenu();
         }},
    };
    for (const Opener& opener : openers)
    {
        SCOPED_TRACE(opener.name);
        int heightAtOne = 0;
        for (float percent : {100.0f, 150.0f, 200.0f})
        {
            SCOPED_TRACE(percent);
            ASSERT_TRUE(editor->setWindowScale(percent));
            editor->toFront(true);
            opener.open(*editor);
            ASSERT_TRUE(mrvtest::dispatchUntil([this] { return shownMenuWindow() != nullptr; }));
            const juce::Component& window = *shownMenuWindow();
            EXPECT_NEAR(window.getDesktopScaleFactor(), percent / 100.0f, 0.01f);
            const int height = window.getScreenBounds().getHeight();
            if (percent == 100.0f)
                heightAtOne = height;
            EXPECT_NEAR(double(height) / heightAtOne, percent / 100.0, 0.05);
            closeMenu();
        }
    }
    editor->setWindowScale(100.0f);
}
} // namespace
