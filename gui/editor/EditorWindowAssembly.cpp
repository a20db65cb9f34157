// The window's component tree, built once: one control per parameter in its
// layer, then the display, HUD, toolbars, preset view, task buttons, focus
// ring and modal viewer inside the root layer. Children are drawn and hit in
// the order they are added, so the steps run in a fixed order.
#include "EditorWindowAssembly.h"

#include "KelAudioProcessorEditor.h"
#include "ParameterControlFactory.h"

#include <ParameterTable.h>
#include <ProductConstants.h>

namespace
{
// Where the window's parts sit on the canvas, in points.
namespace Area
{
// The parts tile the canvas, so a change to one moves its neighbours: the columns end at 490, 552
// (basicWidth) and 722 (fullWidth), and the left column's rows add up as 352 + 30 + 22 = 404,
// which is canvasHeight.
const juce::Rectangle<int> advancedLayer{552, 0, 170, 404};
const juce::Rectangle<int> mainLayer{0, 0, 490, 352};
const juce::Rectangle<int> sideLayer{490, 0, 62, 404};
const juce::Rectangle<int> footerLayer{0, 382, 490, 22};
const juce::Rectangle<int> bannerToolbar{0, 382, 490, 22};
const juce::Rectangle<int> presetView{0, 0, 490, 352};
const juce::Rectangle<int> mainToolbar{0, 352, 490, 30};
const juce::Rectangle<int> taskButton{490, 0, 62, 404};
const juce::Rectangle<int> hud{498, 130, 46, 26};
} // namespace Area
// A control of this kind is still made, stored and mapped for the display, but gets no bounds and
// joins no layer.
constexpr int blankControlKind = 11;
// A control of this kind is also registered with the display panel, and its popup signal is left
// unconnected.
constexpr int displayDrawnControlKind = 12;

// A member component in a layer's child list, which must not delete it.
std::shared_ptr<juce::Component> unowned(juce::Component& component)
{
    // The deleter does nothing, so the pointer keeps nothing alive: the component has to outlive
    // every list that holds it.
    return std::shared_ptr<juce::Component>(&component, [](juce::Component*) {});
}
} // namespace

EditorWindowAssembly::EditorWindowAssembly(EditorProcessorAccess& processor, bool gpuDisplay, int32_t language,
                                           int32_t theme)
    : mProcessor(processor),
      mPresetController(processor.presetController()),
      mDisplayPanel(std::make_shared<KelSketchPublic>(processor.parameters(), gpuDisplay)),
      mBasicBackground(language, theme, false),
      mAdvancedBackground(language, theme, true),
      mFocusRing(std::make_shared<KelFocusRingParent>())
{
    // A layer lets clicks on its empty areas through to what lies beneath, such as the display,
    // while its children still receive theirs.
    for (KelMetaComponent* layer : {&mRootLayer, &mAdvancedLayer, &mMainLayer, &mSideLayer, &mFooterLayer})
        layer->setInterceptsMouseClicks(false, true);
    // The ring is added above the controls, so it must pass every click on or it would block them.
    mFocusRing->setInterceptsMouseClicks(false, false);
    mRootLayer.scaffold->markDirty();
    mTooltipWindow.setOpaque(false);
}

// Order matters beyond stacking. The layers need their bounds before controls are placed relative
// to them, the controls must exist before they are mapped, and the modal viewer must exist before
// the last step dereferences it. The flag is set at the end because applyZoom reads it to know
// that the banner toolbar is there.
void EditorWindowAssembly::build(KelAudioProcessorEditor& editor)
{
    makeModalViewer();
    placeLayersAndPanes();
    stackControlsInLayers(makeParameterControls(editor));
    mapControlsForDisplay();
    addDisplayAndControlLayers();
    addHUD();
    addBannerToolbarAndFooter(editor);
    addPresetView(editor);
    addMainToolbar(editor);
    addTaskButtons(editor);
    addFocusRingAndModalViewer(editor);
    editor.addAndMakeVisible(mRootLayer);
    mBuilt = true;
}

void EditorWindowAssembly::makeModalViewer()
{
    // It takes every click and key itself.
    mModalViewer = std::make_unique<KelModalViewer>();
}

void EditorWindowAssembly::placeLayersAndPanes()
{
    mMainLayer.setBounds(Area::mainLayer);
    mAdvancedLayer.setBounds(Area::advancedLayer);
    mSideLayer.setBounds(Area::sideLayer);
    mFooterLayer.setBounds(Area::footerLayer);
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
std::map<int32_t, std::shared_ptr<KelControl>>
EditorWindowAssembly::makeParameterControls(KelAudioProcessorEditor& editor)
{
    // The map's ascending keys give the stacking order, so a control with display order 7 is later
    // added above one with 3, whatever their parameter indices.
    std::map<int32_t, std::shared_ptr<KelControl>> byDisplayOrder;
    mControls.reserve(numParameters);
    for (unsigned h = 0; h < unsigned(numParameters); ++h)
    {
        const ParameterSpec& spec = parameterSpec(int(h));
        std::shared_ptr<KelControl> control =
            makeParameterControl(*mProcessor.parameters().at(h), h, *mDisplayPanel, mControlSettings);
        // A parameter without a control is skipped, so a position in mControls is not a parameter
        // index: if parameter 3 yields none, slot 3 holds parameter 4's control. Ask the control
        // for its parameterIndex() instead.
        if (control == nullptr)
            continue;
        control->abActionRequested.connect(&KelAudioProcessorEditor::abActionTriggered, &editor);
        if (spec.controlKind != blankControlKind)
        {
            // These bounds are in canvas coordinates, with fractions cut off (10.75 becomes 10);
            // stackControlsInLayers later makes the position relative to the layer.
            const RectSpec& r = spec.bounds;
            control->setBounds(int(r.x), int(r.y), int(r.width), int(r.height));
            if (spec.controlKind == displayDrawnControlKind)
            {
                mDisplayPanel->registerDisplayDrawnControl(control);
            }
            else
                control->popupStateChanged.connect(&KelAudioProcessorEditor::setPopupMenuShowing, &editor);
            // emplace never overwrites, so a control whose display order is already taken joins no
            // layer, yet it still goes into mControls and is mapped for the display.
            byDisplayOrder.emplace(spec.displayOrder, control);
        }
        mControls.push_back(std::move(control));
    }
    return byDisplayOrder;
}

// Controls stack in display order within their pane's layer.
void EditorWindowAssembly::stackControlsInLayers(const std::map<int32_t, std::shared_ptr<KelControl>>& byDisplayOrder)
{
    for (const auto& [order, control] : byDisplayOrder)
    {
        KelMetaComponent* parent = nullptr;
        // Panes 2 and 3 share the advanced layer. Any value not listed leaves the parent null, and
        // the control then stays outside the component tree.
        switch (parameterSpec(int(control->parameterIndex())).pane)
        {
        case 0: parent = &mMainLayer; break;
        case 1: parent = &mSideLayer; break;
        case 2:
        case 3: parent = &mAdvancedLayer; break;
        case 5: parent = &mFooterLayer; break;
        default: break;
        }
        if (parent == nullptr)
            continue;
        // Turns the canvas position into one inside the layer: a control at (600, 50) in the
        // advanced layer, which starts at (552, 0), moves to (48, 50). A second run would subtract
        // the offset again.
        control->setTopLeftPosition(control->getPosition() - parent->getPosition());
        parent->addChild(control);
    }
}

void EditorWindowAssembly::mapControlsForDisplay()
{
    // Goes through mControls and not the display-order map, so blank controls and those left out
    // of the layers are mapped too.
    for (const auto& control : mControls)
        mDisplayPanel->mapControl(control->parameterIndex(), control);
}

void EditorWindowAssembly::addDisplayAndControlLayers()
{
    // The display spans the full canvas, advanced pane included, and is the root's first child, so
    // everything added later lies over it.
    mDisplayPanel->setBounds(0, 0, fullWidth, canvasHeight);
    mRootLayer.addChild(mDisplayPanel);
    mRootLayer.addChild(unowned(mAdvancedLayer));
    mRootLayer.addChild(unowned(mMainLayer));
    mRootLayer.addChild(unowned(mSideLayer));
}

void EditorWindowAssembly::addHUD()
{
    mHUDControl = std::make_shared<KelHUDControl>(hudLayout);
    mHUDControl->setBounds(Area::hud);
    mRootLayer.addChild(mHUDControl);
}

// The footer layer goes over the banner toolbar that shares its place.
void EditorWindowAssembly::addBannerToolbarAndFooter(KelAudioProcessorEditor& editor)
{
    mBannerToolbar = std::make_shared<juce::KelBannerToolbar>();
    mBannerToolbar->setBounds(Area::bannerToolbar);
    connectTaskButtons(*mBannerToolbar, editor);
    mRootLayer.addChild(mBannerToolbar);
    // The layer itself takes no clicks, so the toolbar's buttons still get them wherever no footer
    // control covers them.
    mRootLayer.addChild(unowned(mFooterLayer));
}

void EditorWindowAssembly::addPresetView(KelAudioProcessorEditor& editor)
{
    mPresetView = std::make_shared<KelPresetView>(mPresetController);
    mPresetView->setBounds(Area::presetView);
    mPresetView->setWantsKeyboardFocus(false);
    mPresetView->popupStateChanged.connect(&KelAudioProcessorEditor::setPopupMenuShowing, &editor);
    // The dialog kind is bound here as the first argument; the signal supplies only the second.
    mPresetView->openDialogRequested.connect(&KelAudioProcessorEditor::openModalState, &editor,
                                             KelAudioProcessorEditor::presetDialog, std::placeholders::_1);
    mPresetView->closeRequested.connect(&KelAudioProcessorEditor::closeModalState, &editor);
    mRootLayer.addChild(mPresetView);
    // The view has the same rectangle as the main layer and is added after it, so while shown it
    // lies over that layer's controls; it starts hidden.
    mPresetView->setVisible(false);
}

void EditorWindowAssembly::addMainToolbar(KelAudioProcessorEditor& editor)
{
    mMainToolbar = std::make_shared<juce::KelMainToolbar>(mProcessor.parameterManager().getActiveSlot() == 1);
    mMainToolbar->setBounds(Area::mainToolbar);
    // The signals connected below report only later changes, so the current state and name are set
    // by hand first.
    mMainToolbar->setPresetModified(mPresetController->modified);
    mMainToolbar->setPresetName(mPresetController->getPresetName(mPresetController->getLastPresetId()).get(), false);
    connectTaskButtons(*mMainToolbar, editor);
    mPresetController->presetNameChanged.connect(&juce::KelMainToolbar::setPresetName, mMainToolbar.get());
    mPresetController->modifiedChanged.connect(&juce::KelMainToolbar::setPresetModified, mMainToolbar.get());
    mRootLayer.addChild(mMainToolbar);
    // Runs after the connections above, so that the modified state it emits reaches this toolbar.
    reselectLastPreset();
}

void EditorWindowAssembly::addTaskButtons(KelAudioProcessorEditor& editor)
{
    mTaskButtons = std::make_shared<juce::KelTaskButtons>();
    // Same rectangle as the side layer, and it also encloses the HUD; being added after both, the
    // buttons lie over them.
    mTaskButtons->setBounds(Area::taskButton);
    for (auto& [id, button] : mTaskButtons->buttons)
        button->clicked.connect(&KelAudioProcessorEditor::sideTaskButtonClicked, &editor, id, std::placeholders::_1);
    mRootLayer.addChild(mTaskButtons);
}

// Topmost: the focus ring, the modal viewer, then the menus' hidden anchor.
void EditorWindowAssembly::addFocusRingAndModalViewer(KelAudioProcessorEditor& editor)
{
    mRootLayer.addChild(mFocusRing);
    mRootLayer.addChild(unowned(*mModalViewer));
    mModalViewer->setVisible(false);
    mModalViewer->dismissSignal.connect(&KelAudioProcessorEditor::closeModalState, &editor);
    mMenuAnchor.setInterceptsMouseClicks(false, false);
    // addChildComponent leaves visibility alone and a new component starts invisible, so the
    // anchor is never drawn but still has the root as its parent.
    mRootLayer.addChildComponent(mMenuAnchor);
}

void EditorWindowAssembly::connectTaskButtons(juce::KelToolbar& toolbar, KelAudioProcessorEditor& editor)
{
    // Each handler learns which button fired from the id bound here; only the plain click also
    // passes on the signal's own argument.
    for (auto& [id, button] : toolbar.buttons)
    {
        button->clicked.connect(&KelAudioProcessorEditor::taskButtonClicked, &editor, id, std::placeholders::_1);
        button->optionClicked.connect(&KelAudioProcessorEditor::taskButtonOptionClicked, &editor, id);
        button->commandClicked.connect(&KelAudioProcessorEditor::taskButtonCommandClicked, &editor, id);
    }
}

// The last preset shown comes back selected, marked modified when any
// parameter now differs from it.
void EditorWindowAssembly::reselectLastPreset()
{
    const juce::String lastId = mPresetController->getLastPresetId();
    const MRVChecked<unsigned> index = mPresetController->findPresetIndex(lastId);
    // When the recorded preset is not found, nothing is loaded or emitted, and the modified state
    // stays as it was.
    if (!index.isValid())
        return;
    mPresetController->loadPreset(index.get(), false, false);
    bool modified = false;
    // Parameter 0 is left out of the comparison. The call stands left of the ||, so it runs for
    // each remaining parameter even after one has been found to differ.
    for (unsigned i = 1; i < unsigned(numParameters); ++i)
        modified = mPresetController->isParameterModified(i, mProcessor.parameters()[i]->getValue()) || modified;
    // Stored before the signal goes out, so a listener that reads the field sees the new value.
    // The signal is sent even when the value has not changed.
    mPresetController->modified = modified;
    mPresetController->modifiedChanged.emit(modified);
}
