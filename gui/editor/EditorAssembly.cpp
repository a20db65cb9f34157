// The window's component tree: one control per parameter in its layer, then
// the toolbars, task buttons, preset view, focus ring and modal viewer inside
// the root layer; and the advanced pane's opening and closing.
#include "KelAudioProcessorEditor.h"
#include "ParameterControlFactory.h"

#include <ControlAnimation.h>
#include <ProductConstants.h>
#include <ParameterTable.h>

#include <map>

namespace
{
// Where the window's parts sit on the canvas, in points.
namespace Area
{
// The areas tile the canvas: 490 for the main part plus 62 for the side strip gives 552, where the
// advanced layer begins, and 352 + 30 + 22 down the left side gives the full height of 404.
const juce::Rectangle<int> advancedLayer{552, 0, 170, 404};
const juce::Rectangle<int> mainLayer{0, 0, 490, 352};
const juce::Rectangle<int> sideLayer{490, 0, 62, 404};
const juce::Rectangle<int> footerLayer{0, 382, 490, 22};
const juce::Rectangle<int> bannerToolbar{0, 382, 490, 22};
// Same place as the main layer, so the open preset view covers exactly the basic controls.
const juce::Rectangle<int> presetView{0, 0, 490, 352};
const juce::Rectangle<int> mainToolbar{0, 352, 490, 30};
const juce::Rectangle<int> taskButton{490, 0, 62, 404};
// Centred across the side strip, with 8 points free on either side (490 to 498 and 544 to 552).
const juce::Rectangle<int> hud{498, 130, 46, 26};
} // namespace Area
// Controls of this kind are created and kept in mControls but get no bounds and no layer.
constexpr int blankControlKind = 11;
// Controls of this kind are registered with the display panel, and their popup signal is not
// connected.
constexpr int displayDrawnControlKind = 12;

bool placedInAdvancedPane(const KelControl& control) { return inAdvancedPane(control.traits()); }
} // namespace

// The order matters. Layers need their positions before controls are stacked, because the stacking
// subtracts them, and mControls must be full before it is mapped for the display.
void KelAudioProcessorEditor::buildControls()
{
    placeLayersAndPanes();
    stackControlsInLayers(makeParameterControls());
    mapControlsForDisplay();
    // Children are drawn and hit in the order they are added.
    addDisplayAndControlLayers();
    addHUD();
    addBannerToolbarAndFooter();
    addPresetView();
    addMainToolbar();
    addTaskButtons();
    addFocusRingAndModalViewer();
    addAndMakeVisible(mRootLayer);
}

void KelAudioProcessorEditor::placeLayersAndPanes()
{
    mMainLayer.setBounds(Area::mainLayer);
    mAdvancedLayer.setBounds(Area::advancedLayer);
    mSideLayer.setBounds(Area::sideLayer);
    mFooterLayer.setBounds(Area::footerLayer);
    // The root layer takes no clicks itself but lets its children have them.
    mRootLayer.setInterceptsMouseClicks(false, true);
    // Each pane's drawing is in its own coordinates, so the advanced one sits
    // beside the basic one; painted in child order, advanced first.
    mPaneBackgrounds.setBounds(0, 0, fullWidth, canvasHeight);
    mAdvancedBackground.setBounds(Area::advancedLayer);
    mBasicBackground.setBounds(0, 0, basicWidth, canvasHeight);
    mPaneBackgrounds.addAndMakeVisible(mAdvancedBackground);
    mPaneBackgrounds.addAndMakeVisible(mBasicBackground);
}

// One control per parameter into mControls; returns those shown, by display
// order, where a repeated display order keeps the first control.
std::map<int32_t, std::shared_ptr<KelControl>> KelAudioProcessorEditor::makeParameterControls()
{
    // Sorted by display order, which later gives the stacking order without a separate sort.
    std::map<int32_t, std::shared_ptr<KelControl>> byDisplayOrder;
    mControls.reserve(numParameters);
    for (unsigned h = 0; h < unsigned(numParameters); ++h)
    {
        const ParameterSpec& spec = parameterSpec(int(h));
        std::shared_ptr<KelControl> control =
            makeParameterControl(*mAccess.parameters().at(h), h, *mDisplayPanel, mControlSettings);
        // A parameter without a control is skipped, so a position in mControls need not equal the
        // parameter index; ask the control for its parameterIndex instead.
        if (control == nullptr)
            continue;
        control->abActionRequested.connect(&KelAudioProcessorEditor::abActionTriggered, this);
        if (spec.controlKind != blankControlKind)
        {
            // The table's bounds are in canvas coordinates, with fractions cut off;
            // stackControlsInLayers makes them relative to the layer.
            const RectSpec& r = spec.bounds;
            control->setBounds(int(r.x), int(r.y), int(r.width), int(r.height));
            if (spec.controlKind == displayDrawnControlKind)
            {
                mDisplayPanel->registerDisplayDrawnControl(control);
            }
            else
                control->popupStateChanged.connect(&KelAudioProcessorEditor::setPopupMenuShowing, this);
            byDisplayOrder.emplace(spec.displayOrder, control);
        }
        // Moves the pointer away, so it has to be the last use of control in the loop.
        mControls.push_back(std::move(control));
    }
    return byDisplayOrder;
}

// Controls stack in display order within their pane's layer.
void KelAudioProcessorEditor::stackControlsInLayers(
    const std::map<int32_t, std::shared_ptr<KelControl>>& byDisplayOrder)
{
    for (const auto& [order, control] : byDisplayOrder)
    {
        KelMetaComponent* parent = nullptr;
        switch (parameterSpec(int(control->parameterIndex())).pane)
        {
        case 0: parent = &mMainLayer; break;
        case 1: parent = &mSideLayer; break;
        case 2:
        case 3: parent = &mAdvancedLayer; break;
        case 5: parent = &mFooterLayer; break;
        // A pane number without a layer leaves the control without a parent: it stays in mControls
        // but is not shown.
        default: break;
        }
        if (parent == nullptr)
            continue;
        // Turns canvas coordinates into layer coordinates: a control at (560, 40) in the advanced
        // layer, which starts at (552, 0), lands at (8, 40).
        control->setTopLeftPosition(control->getPosition() - parent->getPosition());
        parent->addChild(control);
    }
}

void KelAudioProcessorEditor::mapControlsForDisplay()
{
    // Goes through mControls, not the display order map, so blank controls are mapped too.
    for (const auto& control : mControls)
        mDisplayPanel->mapControl(control->parameterIndex(), control);
}

void KelAudioProcessorEditor::addDisplayAndControlLayers()
{
    mDisplayPanel->setBounds(0, 0, fullWidth, canvasHeight);
    mRootLayer.addChild(mDisplayPanel);
    // The layers are members of the window, while addChild takes a shared pointer. The empty
    // deleter keeps the last such pointer from deleting a member.
    mRootLayer.addChild(std::shared_ptr<juce::Component>(&mAdvancedLayer, [](juce::Component*) {}));
    mRootLayer.addChild(std::shared_ptr<juce::Component>(&mMainLayer, [](juce::Component*) {}));
    mRootLayer.addChild(std::shared_ptr<juce::Component>(&mSideLayer, [](juce::Component*) {}));
}

void KelAudioProcessorEditor::addHUD()
{
    mHUDControl = std::make_shared<KelHUDControl>(hudLayout);
    mHUDControl->setBounds(Area::hud);
    mRootLayer.addChild(mHUDControl);
}

// The footer layer goes over the banner toolbar that shares its place.
void KelAudioProcessorEditor::addBannerToolbarAndFooter()
{
    mBannerToolbar = std::make_shared<juce::KelBannerToolbar>();
    mBannerToolbar->setBounds(Area::bannerToolbar);
    connectTaskButtons(*mBannerToolbar);
    mRootLayer.addChild(mBannerToolbar);
    mRootLayer.addChild(std::shared_ptr<juce::Component>(&mFooterLayer, [](juce::Component*) {}));
}

void KelAudioProcessorEditor::addPresetView()
{
    mPresetView = std::make_shared<KelPresetView>(mPresetController);
    mPresetView->setBounds(Area::presetView);
    mPresetView->setWantsKeyboardFocus(false);
    mPresetView->popupStateChanged.connect(&KelAudioProcessorEditor::setPopupMenuShowing, this);
    // The dialog's kind is bound here as the first argument; the signal supplies the second.
    mPresetView->openDialogRequested.connect(&KelAudioProcessorEditor::openModalState, this, presetDialog,
                                             std::placeholders::_1);
    mPresetView->closeRequested.connect(&KelAudioProcessorEditor::closeModalState, this);
    mRootLayer.addChild(mPresetView);
    mPresetView->setVisible(false);
}

void KelAudioProcessorEditor::addMainToolbar()
{
    mMainToolbar = std::make_shared<juce::KelMainToolbar>(mAccess.parameterManager().getActiveSlot() == 1);
    mMainToolbar->setBounds(Area::mainToolbar);
    // Name and modified mark are set by hand first, because the signals connected below report
    // only later changes.
    mMainToolbar->setPresetModified(mPresetController->modified);
    mMainToolbar->setPresetName(mPresetController->getPresetName(mPresetController->getLastPresetId()).get(), false);
    connectTaskButtons(*mMainToolbar);
    mPresetController->presetNameChanged.connect(&juce::KelMainToolbar::setPresetName, mMainToolbar.get());
    mPresetController->modifiedChanged.connect(&juce::KelMainToolbar::setPresetModified, mMainToolbar.get());
    mRootLayer.addChild(mMainToolbar);
    // Has to follow the connections above, so that the modified state it emits reaches the new
    // toolbar.
    reselectLastPreset();
}

void KelAudioProcessorEditor::addTaskButtons()
{
    mTaskButtons = std::make_shared<juce::KelTaskButtons>();
    mTaskButtons->setBounds(Area::taskButton);
    // Binds each button's id, so one handler serves them all and still receives the signal's own
    // argument.
    for (auto& [id, button] : mTaskButtons->buttons)
        button->clicked.connect(&KelAudioProcessorEditor::sideTaskButtonClicked, this, id, std::placeholders::_1);
    mRootLayer.addChild(mTaskButtons);
}

// Topmost: the focus ring, the modal viewer, then the menus' hidden anchor.
void KelAudioProcessorEditor::addFocusRingAndModalViewer()
{
    mRootLayer.addChild(mFocusRing);
    // mModalViewer keeps ownership; the empty deleter prevents a second deletion through the child
    // list.
    mRootLayer.addChild(std::shared_ptr<juce::Component>(mModalViewer.get(), [](juce::Component*) {}));
    mModalViewer->setVisible(false);
    mModalViewer->dismissSignal.connect(&KelAudioProcessorEditor::closeModalState, this);
    mMenuAnchor.setInterceptsMouseClicks(false, false);
    mRootLayer.addChildComponent(mMenuAnchor);
}

// Shared by the banner and the main toolbar, whose clicks therefore reach the same three handlers,
// told apart by the bound id.
void KelAudioProcessorEditor::connectTaskButtons(juce::KelToolbar& toolbar)
{
    for (auto& [id, button] : toolbar.buttons)
    {
        button->clicked.connect(&KelAudioProcessorEditor::taskButtonClicked, this, id, std::placeholders::_1);
        button->optionClicked.connect(&KelAudioProcessorEditor::taskButtonOptionClicked, this, id);
        button->commandClicked.connect(&KelAudioProcessorEditor::taskButtonCommandClicked, this, id);
    }
}

// Loads the last used preset again and works out afresh whether the current parameter values
// differ from it.
void KelAudioProcessorEditor::reselectLastPreset()
{
    const juce::String lastId = mPresetController->getLastPresetId();
    const MRVChecked<unsigned> index = mPresetController->findPresetIndex(lastId);
    // When the last preset is no longer found, nothing is loaded or emitted and the toolbar keeps
    // what it was given.
    if (!index.isValid())
        return;
    mPresetController->loadPreset(index.get(), false, false);
    bool modified = false;
    // Starts at 1, so parameter 0 does not count towards the modified state. The call stands left
    // of the || so that it runs for every parameter, even after one has been found modified.
    for (unsigned i = 1; i < unsigned(numParameters); ++i)
        modified = mPresetController->isParameterModified(i, mAccess.parameters()[i]->getValue()) || modified;
    mPresetController->modified = modified;
    mPresetController->modifiedChanged.emit(modified);
}

// Resizes the window first and changes the pane's state only if that succeeds; otherwise the
// button is set back and the state stays as it was. Without forced, a call for the state already
// held does nothing. With it, the steps run regardless and the button is set here as well.
void KelAudioProcessorEditor::setAdvancedPaneOpen(bool open, bool forced)
{
    if (!forced && open == mAdvancedPaneOpen)
        return;
    KelTextButton& paneButton = *mTaskButtons->buttons.at(TaskButton::advancedControls);
    // The preference is a percentage: 150 becomes a factor of 1.5.
    const float scale = float(mPrefs.uiScale.value) * 0.01f;
    if (open)
    {
        for (const auto& control : mControls)
            if (placedInAdvancedPane(*control))
            {
                // Done before the pane appears, so its controls jump to their current look instead
                // of animating towards it. The cast is unchecked: each animation of these painters
                // must be a ControlAnimation.
                for (auto& animation : control->painter().animations)
                    static_cast<ControlAnimation&>(*animation).jump = true;
                control->requestRefresh();
            }
        if (forced)
            paneButton.setSelectedIndex(1, false);
        if (!applyWindowScale(true, scale))
        {
            paneButton.setSelectedIndex(0, false);
            return;
        }
        // The root layer clips its children, so widening it is what uncovers the advanced area;
        // closing narrows it again.
        mRootLayer.setBounds(0, 0, fullWidth, canvasHeight);
        mDisplayPanel->advancedPaneOpen.set(true);
        mAdvancedLayer.setVisible(true);
        // Both attributes carry the same value on opening and on closing; a change to one must be
        // made to the other.
        mAccess.pluginState().setAttribute("AdvancedPaneOpen", "1");
        mAccess.pluginState().setAttribute("AdvancedPaneIsOpen", "1");
        mAdvancedPaneOpen = true;
        return;
    }

    if (forced)
        paneButton.setSelectedIndex(0, false);
    if (applyWindowScale(false, scale))
    {
        mRootLayer.setBounds(0, 0, basicWidth, canvasHeight);
        mDisplayPanel->advancedPaneOpen.set(false);
        mAdvancedLayer.setVisible(false);
        mAccess.pluginState().setAttribute("AdvancedPaneOpen", "0");
        mAccess.pluginState().setAttribute("AdvancedPaneIsOpen", "0");
        mAdvancedPaneOpen = false;
    }
    else
        paneButton.setSelectedIndex(1, false);

    // Focus inside the pane that just closed goes back to the window.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // The last test leaves focus alone when the resize failed and the pane is still open.
    if (focused != nullptr && mAdvancedLayer.isParentOf(focused) && !mAdvancedPaneOpen)
    {
        // A window that cannot take the focus has the control give it up instead, so key presses
        // do not go on to a hidden control.
        if (getWantsKeyboardFocus() && isEnabled())
            grabKeyboardFocus();
        else
            focused->giveAwayKeyboardFocus();
    }
}
