#pragma once
// The plug-in window's component tree and the one pass that builds it: one
// control per parameter in its pane's layer, the display, the HUD, the
// toolbars, the preset view, the task buttons, the focus ring and the modal
// viewer under a root layer, plus the two pane backgrounds the render thread
// paints under them. The editor wires it: it hands the built root layer to
// the window, the display, focus ring and pane backgrounds to its renderer,
// and the controls' and buttons' signals reach the editor's commands.
//
// Threads: message thread only. The render thread reads the display panel,
// the focus ring and the pane backgrounds through the editor's renderer,
// which the editor stops before this object goes.
//
// Ownership: owns every component it builds (the layers and backgrounds as
// members, the rest through shared pointers the layers' child lists share),
// the tooltip window and the settings every control reads. Members are
// ordered so that a part goes before what it was added to.

#include "KelPresetView.h"

#include <ControlSettings.h>
#include <EditorProcessorAccess.h>
#include <KelComponent.h>
#include <KelControl.h>
#include <KelFocusRing.h>
#include <KelHUDControl.h>
#include <KelLayoutComponent.h>
#include <KelModalViewer.h>
#include <KelSketchPublic.h>
#include <KelTaskButtons.h>
#include <KelToolbar.h>
#include <KelTooltipWindow.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class KelAudioProcessorEditor;

class EditorWindowAssembly
{
public:
    // Canvas sizes in points, with and without the advanced pane.
    static constexpr int fullWidth = 722, basicWidth = 552, canvasHeight = 404;

    // Message thread: the display, the layers and the pane backgrounds in
    // the given language and theme; nothing is built yet.
    EditorWindowAssembly(EditorProcessorAccess& processor, bool gpuDisplay, int32_t language, int32_t theme);

    // Message thread, once: builds every control, layer, toolbar and button,
    // connects their signals to the editor and adds the root layer to it.
    void build(KelAudioProcessorEditor& editor);
    bool isBuilt() const { return mBuilt; }

    // Message thread: the parts, valid for this object's life (the built ones
    // once build() ran).
    KelMetaComponent& rootLayer() { return mRootLayer; }
    KelMetaComponent& advancedLayer() { return mAdvancedLayer; }
    KelMetaComponent& mainLayer() { return mMainLayer; }
    KelMetaComponent& sideLayer() { return mSideLayer; }
    KelMetaComponent& footerLayer() { return mFooterLayer; }
    // An invisible point in the root layer that the window's menus take their scale from.
    juce::Component& menuAnchor() { return mMenuAnchor; }
    // The two panes side by side, as the render thread paints them (not in the window's tree).
    juce::Component& paneBackgrounds() { return mPaneBackgrounds; }
    KelLayoutComponent& basicBackground() { return mBasicBackground; }
    KelLayoutComponent& advancedBackground() { return mAdvancedBackground; }
    KelSketchPublic& displayPanel() const { return *mDisplayPanel; }
    KelHUDControl& hudControl() const { return *mHUDControl; }
    KelPresetView& presetView() const { return *mPresetView; }
    juce::KelTaskButtons& taskButtons() const { return *mTaskButtons; }
    juce::KelMainToolbar& mainToolbar() const { return *mMainToolbar; }
    juce::KelBannerToolbar& bannerToolbar() const { return *mBannerToolbar; }
    KelModalViewer& modalViewer() const { return *mModalViewer; }
    KelFocusRingParent& focusRing() const { return *mFocusRing; }
    const std::vector<std::shared_ptr<KelControl>>& controls() const { return mControls; }
    // What every control reads of the window's settings.
    ControlSettingsHolder& controlSettings() const { return *mControlSettings; }

    // Message thread: the preset the plug-in state last recorded is selected
    // again, marked modified when any parameter now differs from it.
    void reselectLastPreset();

private:
    // The build steps, in build()'s order.
    void makeModalViewer();
    void placeLayersAndPanes();
    std::map<int32_t, std::shared_ptr<KelControl>> makeParameterControls(KelAudioProcessorEditor& editor);
    void stackControlsInLayers(const std::map<int32_t, std::shared_ptr<KelControl>>& byDisplayOrder);
    void mapControlsForDisplay();
    void addDisplayAndControlLayers();
    void addHUD();
    void addBannerToolbarAndFooter(KelAudioProcessorEditor& editor);
    void addPresetView(KelAudioProcessorEditor& editor);
    void addMainToolbar(KelAudioProcessorEditor& editor);
    void addTaskButtons(KelAudioProcessorEditor& editor);
    void addFocusRingAndModalViewer(KelAudioProcessorEditor& editor);
    static void connectTaskButtons(juce::KelToolbar& toolbar, KelAudioProcessorEditor& editor);

    EditorProcessorAccess& mProcessor;
    const std::shared_ptr<KelPresetController> mPresetController;
    std::shared_ptr<KelSketchPublic> mDisplayPanel;
    KelMetaComponent mRootLayer, mAdvancedLayer, mMainLayer, mSideLayer, mFooterLayer;
    juce::Component mMenuAnchor; // a hidden child of the root layer
    juce::Component mPaneBackgrounds;
    KelLayoutComponent mBasicBackground, mAdvancedBackground;
    std::shared_ptr<KelHUDControl> mHUDControl;
    std::shared_ptr<KelPresetView> mPresetView;
    std::shared_ptr<juce::KelTaskButtons> mTaskButtons;
    std::shared_ptr<juce::KelMainToolbar> mMainToolbar;
    std::shared_ptr<juce::KelBannerToolbar> mBannerToolbar;
    std::unique_ptr<KelModalViewer> mModalViewer;
    KelTooltipWindow mTooltipWindow;
    std::shared_ptr<ControlSettingsHolder> mControlSettings = std::make_shared<ControlSettingsHolder>();
    std::vector<std::shared_ptr<KelControl>> mControls;
    std::shared_ptr<KelFocusRingParent> mFocusRing;
    bool mBuilt = false;
};
