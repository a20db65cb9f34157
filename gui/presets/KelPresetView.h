#pragma once
// The preset browser as the editor shows it: a title bar with a new-preset,
// a menu and a close button over a vertically scrolling list of the preset
// store's sections. The panel rebuilds the list whenever the store reloads,
// keeps the current preset scrolled into view, shows a preset's context menu
// and turns menu choices, buttons and keys into store calls or requests for
// the preset dialogs, which the editor builds. It never edits preset data
// itself.
//
// Threads: message thread only (construction, layout, keys, menus, the
// store's slots and the asynchronous rebuild); painters run on the render
// thread. Ownership: the editor holds the panel; the panel shares the store
// with the processor and owns its title bar, buttons and the current list.

#include "KelPresetComponent.h"
#include "KelPresetToolbar.h"

#include <KelComponent.h>
#include <KelModalViewer.h>
#include <KelPresetController.h>
#include <KelSignals.h>
#include <KelTextButton.h>
#include <KelViewport.h>
#include <MRVChecked.h>

#include <array>
#include <memory>
#include <string>

class KelPresetView : public KelMetaComponentWithBackground,
                      public KelSignals::Trackable,
                      public juce::AsyncUpdater
{
public:
    class Painter : public PainterBase
    {
    public:
        void paint(SkCanvas* canvas) override;
    };

    struct ToolbarButtonSlot
    {
        int alignment = 0; // 0 from the left edge, 1 from the right edge
        std::shared_ptr<KelTextButton> button;
        std::string glyph;
    };

    explicit KelPresetView(std::shared_ptr<KelPresetController> presets);
    ~KelPresetView() override;

    KelSignals::Signal<void(KelModalViewer::ModalSettings)> openDialogRequested;
    KelSignals::Signal<void()> closeRequested;
    KelSignals::Signal<void(bool)> popupStateChanged; // true while the context menu is open

    // Asynchronous: one rebuild on the message loop, however many requests came first.
    void rebuildList(bool asynchronous);
    virtual void refreshList() { rebuildList(false); }
    void scrollToPreset(unsigned index);
    // The window's language index (for the list's notice); a shown panel
    // rebuilds its list when it changes, a hidden one when it is shown.
    void setLanguage(int language);

    // The menu of the preset with that identifier, or of the current preset when unset.
    void showPresetContextMenu(MRVChecked<std::string> uuid);
    // The menu's items for a preset position (an invalid one gets every item).
    juce::PopupMenu buildPresetMenu(unsigned position) const;
    static void onContextMenuResult(int result, juce::Component::SafePointer<KelPresetView> view, std::string uuid);

    // Tells on the title bar why the store refused a change made without a
    // dialog (a drag, "Make Default"); nothing for a change it made.
    void showRefusal(PresetFileChangeResult result);
    // A done for such a change that tells a refusal, while the panel lives.
    KelPresetController::ChangeDone refusalTeller();

    void requestNewPreset();
    void showCurrentPresetMenu() { showPresetContextMenu({}); }
    void requestClose() { closeRequested.emit(); }

    void mouseDown(const juce::MouseEvent&) override {}
    void setVisible(bool shouldBeVisible) override;
    void lookAndFeelChanged() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    bool refresh(bool force) override;
    // The asynchronous rebuild, while the panel is shown; showing a hidden
    // panel reloads the store, which asks for it again.
    void handleAsyncUpdate() override;

    const std::shared_ptr<KelPresetComponent>& list() const { return mList; }
    KelViewport& viewport() { return mViewport; }
    const KelPresetToolbar& toolbar() const { return *mToolbar; }
    const std::array<ToolbarButtonSlot, 3>& buttons() const { return mButtons; }

private:
    // Follows the store's current preset for one list: replaced with the
    // list, so its connection always comes after the new list's own.
    struct ScrollFollower : KelSignals::Trackable
    {
        explicit ScrollFollower(KelPresetView& v) : view(v) {}
        void follow(unsigned index) { view.scrollToPreset(index); }
        KelPresetView& view;
    };

    void createToolbarButtons();
    void resetToolbarButtons();
    void onToolbarClick(unsigned state, unsigned slot);
    void requestFor(int kind, const juce::String& uuid);
    bool hasCurrentPreset() const;

    KelViewport mViewport;
    std::shared_ptr<KelPresetToolbar> mToolbar;
    std::array<ToolbarButtonSlot, 3> mButtons;
    std::shared_ptr<KelPresetComponent> mList;
    std::unique_ptr<ScrollFollower> mScrollFollower;
    std::shared_ptr<KelPresetController> mPresets;
    std::shared_ptr<Painter> mPainter;
    int mLanguage = 0;
};

// Makes the first preset (in list order) with that identifier the default
// (done hears the store's result); nothing when no preset has it.
void setDefaultPresetByUuid(KelPresetController& store, const std::string& uuid, KelPresetController::ChangeDone done);
