// The preset browser panel on a real store over temporary files: its layout,
// the context menu's items and choices, the keys it handles, one rebuild per
// burst of reloads, and scrolling the current preset into view.
#include "KelPresetDialogs.h"
#include "KelPresetView.h"
#include "ShowPresetModal.h"
#include "MessageLoop.h"
#include "PresetBrowserFixture.h"

using namespace presetbrowsertest;

namespace
{
// What the panel asked of the editor, as text in order.
struct PanelLog : KelSignals::Trackable
{
    std::vector<std::string> events;

    void attach(KelPresetView& view)
    {
        view.openDialogRequested.connect(&PanelLog::onDialog, this);
        view.closeRequested.connect(&PanelLog::onClose, this);
        view.popupStateChanged.connect(&PanelLog::onPopup, this);
    }
    // Entry 0 is the dialog's number and entry 3 the preset's identifier, giving texts such as
    // "dialog:2,u-2". The settings come by value, so reading them with [] leaves the sender's copy
    // alone.
    void onDialog(KelModalViewer::ModalSettings request)
    {
        std::string text = "dialog:" + request.entries[0].toString().toStdString();
        // Tested with count() because [] would create a missing entry; a request without a preset
        // gives just "dialog:0".
        if (request.entries.count(3))
            text.append(",").append(request.entries[3].toString().toStdString());
        // Only the exception is written out, so an expected text without this suffix also asserts
        // that the dialog can be dismissed.
        if (!request.dismissable)
            text += ",not dismissable";
        events.push_back(text);
    }
    void onClose() { events.push_back("close"); }
    void onPopup(bool open) { events.push_back(open ? "menu:open" : "menu:closed"); }
};

// Counts the rebuilds the message loop delivers.
class CountingView : public KelPresetView
{
public:
    using KelPresetView::KelPresetView;
    // Counts, then does the real rebuild. A call made while the base class is being constructed
    // does not reach this override, so only later rebuilds are counted.
    void refreshList() override
    {
        ++rebuilds;
        KelPresetView::refreshList();
    }
    int rebuilds = 0;
};

// Turns each item into its result number and text, such as "2 Edit", so that order, numbers and
// wording are compared together. The iterator does not enter submenus.
std::vector<std::string> menuTexts(const juce::PopupMenu& menu)
{
    std::vector<std::string> texts;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.push_back(std::to_string(item.itemID) + " " + item.text.toStdString());
    }
    return texts;
}
} // namespace

class PresetView : public PresetBrowserFixture
{
protected:
    std::unique_ptr<CountingView> view;
    PanelLog log;

    // Call after start(), which provides the store. The log is attached once the size is set, so
    // it holds only what the test itself causes.
    void build(int width = 490, int height = 352)
    {
        view = std::make_unique<CountingView>(store);
        view->setBounds(0, 0, width, height);
        log.attach(*view);
    }
    std::string uuidOf(unsigned index) const { return store->presets.at(index).uuid.toStdString(); }
};

TEST_F(PresetView, PlacesTitleBarButtonsAndViewport)
{
    start();
    build(490, 352);
    EXPECT_EQ(view->toolbar().getBounds(), juce::Rectangle<int>(0, 0, 490, 48));
    const auto& buttons = view->buttons();
    EXPECT_EQ(buttons[0].button->getBounds(), juce::Rectangle<int>(2, 2, 20, 20));   // Plus
    EXPECT_EQ(buttons[1].button->getBounds(), juce::Rectangle<int>(26, 2, 20, 20));  // Gear
    // Measured from the right edge: 490 less a 2-pixel margin and the 20-pixel button is 468.
    EXPECT_EQ(buttons[2].button->getBounds(), juce::Rectangle<int>(468, 2, 20, 20)); // XMark
    // The viewport starts at 24 while the title bar reaches down to 48, so the two overlap by 24
    // pixels; this is why stacking order and click handling matter below.
    EXPECT_EQ(view->viewport().getBounds(), juce::Rectangle<int>(0, 24, 490, 328));
    EXPECT_EQ(view->list()->getWidth(), 490);
    // The title bar and buttons lie above the viewport, and clicks pass through the title bar.
    EXPECT_LT(view->getIndexOfChildComponent(&view->viewport()),
              view->getIndexOfChildComponent(buttons[0].button.get()));
    // Both start as true, so the check passes only if the call really sets them to false.
    bool self = true, children = true;
    view->toolbar().getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
}

TEST_F(PresetView, ContextMenuOffersEditingForUserPresetsOnly)
{
    start();
    build();
    // The name stands between the Unicode marks U+2068 and U+2069, which isolate its text
    // direction so that a right-to-left name cannot reorder the quotation marks around it.
    EXPECT_EQ(menuTexts(view->buildPresetMenu(indexOf("f-1"))),
              (std::vector<std::string>{"-1 \u201C\u2068F1\u2069\u201D", "1 Make Default"}));
    EXPECT_EQ(menuTexts(view->buildPresetMenu(indexOf("u-2"))),
              (std::vector<std::string>{"-1 \u201C\u2068U2\u2069\u201D", "1 Make Default", "2 Edit", "3 Update", "4 Delete"}));
    // An index beyond the presets must still give a menu: the name is empty and the editing items
    // are offered.
    EXPECT_EQ(menuTexts(view->buildPresetMenu(999)),
              (std::vector<std::string>{"-1 \u201C\u2068\u2069\u201D", "1 Make Default", "2 Edit", "3 Update", "4 Delete"}));
}

TEST_F(PresetView, MenuChoicesBecomeRequestsOrStoreCalls)
{
    start();
    build();
    struct Case
    {
        int result;
        std::vector<std::string> events;
    };
    // Menu results and dialog numbers are separate numberings: result 3, Update, requests dialog
    // 1, and result 4, Delete, requests dialog 3. Result 0 is what JUCE gives for a menu closed
    // without a choice.
    const Case cases[] = {
        {0, {"menu:closed"}},
        {-1, {"menu:closed"}},
        {2, {"menu:closed", "dialog:2,u-2"}},
        {3, {"menu:closed", "dialog:1,u-2"}},
        {4, {"menu:closed", "dialog:3,u-2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        log.events.clear();
        // The menu's callback is called directly with a result, so no window is needed. It gets
        // the preset's identifier, which stays right when a reload shifts the indices.
        KelPresetView::onContextMenuResult(c.result, view.get(), "u-2");
        EXPECT_EQ(log.events, c.events);
    }
    // None of the results so far was "Make Default", so the favourite from the start must still
    // stand.
    EXPECT_EQ(store->defaultIndex, indexOf("f-2"));

    KelPresetView::onContextMenuResult(1, view.get(), "u-2");
    settle();
    EXPECT_EQ(store->defaultIndex, indexOf("u-2")) << "\"Make Default\" writes the favourite and reloads";
    KelPresetView::onContextMenuResult(1, view.get(), "gone");
    settle();
    EXPECT_EQ(store->defaultIndex, indexOf("u-2")) << "an identifier no preset has changes nothing";

    // Taken while the panel lives; JUCE sets it to null when the component is destroyed, and the
    // callback has to notice that.
    juce::Component::SafePointer<KelPresetView> closed(view.get());
    view.reset();
    log.events.clear();
    KelPresetView::onContextMenuResult(2, closed, "u-2");
    EXPECT_TRUE(log.events.empty()) << "a menu outliving its panel does nothing";
}

TEST_F(PresetView, KeysOnUserAndFactoryPresets)
{
    start();
    build();
    struct Case
    {
        const char* current;
        juce::KeyPress key;
        bool handled;
        std::vector<std::string> events;
    };
    const juce::KeyPress escape(juce::KeyPress::escapeKey), del(juce::KeyPress::deleteKey),
        backspace(juce::KeyPress::backspaceKey);
    // Passes the character as the key's text too, as a real key press from a keyboard would carry
    // it.
    const auto typed = [](char c) { return juce::KeyPress(c, juce::ModifierKeys(), juce::juce_wchar(c)); };
    const Case cases[] = {
        {"u-2", escape, true, {"close"}},
        {"u-2", typed('n'), true, {"dialog:0"}},
        {"u-2", typed('e'), true, {"dialog:2,u-2"}},
        {"u-2", typed('u'), true, {"dialog:1,u-2"}},
        {"u-2", del, true, {"dialog:3,u-2"}},
        {"u-2", backspace, true, {"dialog:3,u-2"}},
        {"u-2", typed('x'), false, {}},
        {"f-1", escape, true, {"close"}},
        {"f-1", typed('n'), true, {"dialog:0"}},
        {"f-1", typed('e'), false, {}},
        {"f-1", typed('u'), false, {}},
        {"f-1", del, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.current) + " " + c.key.getTextDescription().toStdString());
        // Loaded before the log is cleared, so that nothing from the change of preset counts as an
        // effect of the key.
        store->loadPresetById(c.current);
        log.events.clear();
        EXPECT_EQ(view->keyPressed(c.key), c.handled);
        EXPECT_EQ(log.events, c.events);
    }

    // Kept out of the table because this key asks for no dialog: its effect is in the store and is
    // read only after settle().
    store->loadPresetById("u-3");
    EXPECT_TRUE(view->keyPressed(typed('f')));
    settle();
    EXPECT_EQ(store->defaultIndex, indexOf("u-3")) << "'f' makes the current preset the default";
}

// Feeds the panel's own requests to the function that builds the dialogs, so the two sides cannot
// come to disagree about the dialog numbers unnoticed.
TEST_F(PresetView, EveryRequestBuildsTheDialogItNames)
{
    start();
    build();
    struct Catcher : KelSignals::Trackable
    {
        std::vector<KelModalViewer::ModalSettings> requests;
        void onDialog(KelModalViewer::ModalSettings r) { requests.push_back(r); }
    } catcher;
    view->openDialogRequested.connect(&Catcher::onDialog, &catcher);
    store->loadPresetById("u-2");
    view->requestNewPreset();
    // The order fixes the positions used below: 0 new, 1 edit, 2 update, 3 delete.
    for (char key : {'e', 'u'})
        view->keyPressed(juce::KeyPress(key, juce::ModifierKeys(), juce::juce_wchar(key)));
    view->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
    ASSERT_EQ(catcher.requests.size(), 4u);

    // Returns an owner whose dialog lives until the end of the full expression, long enough for
    // the cast and the comparison.
    const auto dialogFor = [&](size_t i) { return showPresetModal(store, "url", catcher.requests[i], 552, PresetUrlValues{}); };
    EXPECT_NE(dynamic_cast<KelPresetSaveModal*>(dialogFor(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<KelPresetEditModal*>(dialogFor(1).get()), nullptr);
    EXPECT_NE(dynamic_cast<KelPresetUpdateModal*>(dialogFor(2).get()), nullptr);
    EXPECT_NE(dynamic_cast<KelPresetDeleteModal*>(dialogFor(3).get()), nullptr);
}

TEST_F(PresetView, WithoutPresetsOnlyThePanelKeysWork)
{
    start("", "");
    build();
    EXPECT_TRUE(view->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(view->keyPressed(juce::KeyPress('e', juce::ModifierKeys(), 'e')));
    // Handled even without a preset to make the default, unlike 'e'; the log below shows that it
    // requests nothing.
    EXPECT_TRUE(view->keyPressed(juce::KeyPress('f', juce::ModifierKeys(), 'f')));
    view->showCurrentPresetMenu();
    EXPECT_EQ(log.events, (std::vector<std::string>{"close"})) << "no menu without a current preset";
    EXPECT_TRUE(view->list()->headers().empty());
}

TEST_F(PresetView, ShowingRereadsTheFilesAndRebuildsOnce)
{
    start();
    build();
    const auto firstList = view->list();
    presettest::writeFile(userFile, R"({"PW3X": {"sections": [{"section": "Mine", "presets": [
        {"name": "M1", "uuid": "m-1", "values": {"5": 1}}]}]}})");
    // Showing the panel and the two reloads after it all happen before the message loop runs, so
    // they must end in a single rebuild.
    view->setVisible(true);
    store->loadPresets();
    store->loadPresets();
    EXPECT_EQ(view->list(), firstList) << "the rebuild waits for the message loop";
    mrvtest::dispatchPendingMessages();
    EXPECT_EQ(view->rebuilds, 1);
    ASSERT_NE(view->list(), firstList);
    // The new "Mine" section replaces both user sections, and the two factory sections follow it.
    ASSERT_EQ(view->list()->headers().size(), 3u);
    EXPECT_EQ(view->list()->headers()[0]->rows()[0]->record().name, "M1");
    // The viewport must have been given the new list as well, or the panel would go on showing the
    // old one.
    EXPECT_EQ(view->viewport().viewedComponent(), view->list());
}

TEST_F(PresetView, ScrollsTheCurrentPresetIntoView)
{
    // Enough presets that the list outgrows a short panel.
    std::string user = R"({"PW3X": {"sections": [{"section": "Many", "presets": [)";
    // Adds 40 presets, p-0 to p-39, with a comma before each but the first, as JSON allows none at
    // the end.
    for (int i = 0; i < 40; ++i)
        user += std::string(i ? "," : "") + R"({"name": "P)" + std::to_string(i) + R"(", "uuid": "p-)" +
                std::to_string(i) + R"(", "values": {"5": 1}})";
    user += "]}]}}";
    start(user);
    build(300, 124); // a viewport 100 pixels high
    // Refers to rows of the present list, so it is good only while no rebuild replaces that list.
    const auto& rows = view->list()->headers()[0]->rows();
    store->loadPresetById("p-0"); // opens the section
    const auto visible = [&] { return view->viewport().visibleArea(); };
    // A row's y is relative to its header; adding the header's y gives the place in the list,
    // which is what the visible area is measured in.
    const auto rowTop = [&](int i) { return view->list()->headers()[0]->getY() + rows[size_t(i)]->getY(); };
    // Makes sure the list is far taller than the 100-pixel viewport, otherwise the scroll
    // positions below could not be reached.
    ASSERT_GT(view->list()->getHeight(), 400);

    // From the top, row 30 lies below the visible area, so the list moves just far enough to show
    // all of it at the lower edge.
    store->loadPresetById("p-30");
    EXPECT_EQ(visible().getBottom(), rowTop(30) + rows[30]->getHeight()) << "bottom meets the visible bottom";
    const int scrolled = visible().getY();
    store->loadPresetById("p-29");
    EXPECT_EQ(visible().getY(), scrolled) << "a visible row does not scroll";
    // Row 5 lies above the visible area now, so this time the upper edges meet.
    store->loadPresetById("p-5");
    EXPECT_EQ(visible().getY(), rowTop(5)) << "top meets the visible top";
    view->scrollToPreset(9999);
    EXPECT_EQ(visible().getY(), 0) << "an index without a row scrolls to the top";
}

// "Make Default" or a drag of a preset another window deleted is refused:
// the title bar says so for a while, the list shows the file as it is.
TEST_F(PresetView, AChangeRefusedWithoutADialogIsToldOnTheTitleBar)
{
    start();
    build();
    EXPECT_EQ(view->toolbar().shownText(), "Presets");
    presettest::FakeHost otherHost;
    // A second controller on the same two files plays the other window: what it deletes is gone
    // from the file while the first store still lists it.
    KelPresetController other(&otherHost, PresetPaths{userFile, factoryFile});
    other.init();
    ASSERT_TRUE(other.deletePreset(other.findPresetIndex("u-4").get()));
    // The index is looked up again because the deletion before it may have shifted the later
    // presets.
    ASSERT_TRUE(other.deletePreset(other.findPresetIndex("u-5").get()));

    KelPresetView::onContextMenuResult(1, view.get(), "u-4");
    settle();
    EXPECT_EQ(view->toolbar().shownText(), browserGoneText);
    // "More" vanishes along with its last two presets.
    EXPECT_EQ(listed(), "User:[U1,U2,U3] Factory A:[F1,F2] Factory B:[F3]");

    // A change the store made leaves the message as it was.
    KelPresetView::onContextMenuResult(1, view.get(), "u-1");
    settle();
    EXPECT_EQ(store->defaultIndex, indexOf("u-1"));
    EXPECT_EQ(view->toolbar().shownText(), browserGoneText);

    // A row dragged after its preset went elsewhere.
    ASSERT_TRUE(mrvtest::dispatchUntil([&] { return !view->isUpdatePending(); }));
    KelHeaderElement& user = *view->list()->headers().at(0);
    if (!user.isSectionOpen())
        user.toggleOpen();
    // Deleted behind the panel's back: its row is still in the list and can be dragged.
    ASSERT_TRUE(other.deletePreset(other.findPresetIndex("u-1").get()));
    KelPresetElement& first = *user.rows().at(0);
    dragRow(first, user.rows().at(1)->getY() - first.getY());
    settle();
    EXPECT_EQ(view->toolbar().shownText(), browserGoneText);
    // U2 and U3 keep their order: the refused drag of U1 must not move a neighbour that took over
    // its index.
    EXPECT_EQ(listed(), "User:[U2,U3] Factory A:[F1,F2] Factory B:[F3]");
}
