#pragma once
// The plug-in window. It wires its parts: the assembly that builds and owns
// the component tree (EditorWindowAssembly.h: one control per parameter in
// four layers under a root layer, with the toolbars, task buttons, focus
// ring, tooltip window and modal viewer), the renderer that composites it on
// the OpenGL context's render thread over the two pane backgrounds
// (EditorRenderer.h), the modal navigator and the menu and task-button
// commands. It keeps the parts in step with the processor on a 16 ms timer
// (ring work, host set-up, parameter poll, refresh, focus ring, layer tree
// hand-over), reaching the processor only through EditorProcessorAccess.h.
//
// A frame is presented only when what the window shows would change
// (FramePacing.h): the timer asks for one when it has something new, and
// the render thread says at the end of a frame whether its own state needs
// another. A window nobody can see (hidden by its host, minimised, covered:
// WindowVisibility.h) gets none, and its render thread sleeps; the tick that
// finds it seen again asks for one.
//
// Threads: construction, destruction, every framework callback and the timer
// run on the message thread; newOpenGLContextCreated, renderOpenGL and
// openGLContextClosing on the context's render thread, where the renderer
// (EditorRenderer.h) takes them, with what the two threads share.
// No exception leaves a callback of either thread: each callback catches at
// its boundary and drops the rest of that tick or frame.
//
// Ownership: the processor creates the editor and outlives it; the editor owns
// the preferences, the OpenGL context, the window assembly (and through it
// every component), the renderer, whose thread it stops in its destructor
// before any member goes, the navigator and the commands.

#include "EditorRenderer.h"
#include "EditorWindowAssembly.h"
#include "KelPresetView.h"
#include "KelUserPrefs.h"
#include "MenuCommands.h"
#include "MidiLearnOverlay.h"
#include "ModalNavigator.h"
#include "PopupInfo.h"
#include "TaskCommands.h"
#include "WindowSizeRule.h"
#include "WindowVisibility.h"

#include <CPUUsage.h>
#include <KelAudioProcessor.h>
#include <KelComponent.h>
#include <KelControl.h>
#include <KelHUDControl.h>
#include <KelLookAndFeel.h>
#include <KelModalViewer.h>
#include <KelSignals.h>
#include <KelSketchPublic.h>
#include <KelTaskButtons.h>
#include <KelToolbar.h>
#include <MRVChecked.h>
#include <TaskButtonIds.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct DiagnosticSources;
class KelPresetModal;

class KelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                public KelSignals::Trackable,
                                public juce::FileDragAndDropTarget,
                                public juce::Timer,
                                public juce::OpenGLRenderer,
                                public juce::FocusChangeListener,
                                public juce::DarkModeSettingListener,
                                public EditorRingReceiver
{
public:
    // Canvas sizes in points, with and without the advanced pane.
    static constexpr int fullWidth = EditorWindowAssembly::fullWidth;
    static constexpr int basicWidth = EditorWindowAssembly::basicWidth;
    static constexpr int canvasHeight = EditorWindowAssembly::canvasHeight;
    static constexpr int timerPeriodMs = 16;

    using RenderState = EditorRenderer::RenderState;
    static constexpr RenderState renderNotTested = EditorRenderer::renderNotTested;
    static constexpr RenderState renderFailed = EditorRenderer::renderFailed;
    static constexpr RenderState rendering = EditorRenderer::rendering;

    // What is in front of the controls.
    using KelModalState = ModalNavigator::State;
    static constexpr KelModalState noModal = ModalNavigator::noModal;
    static constexpr KelModalState presetBrowser = ModalNavigator::presetBrowser;
    static constexpr KelModalState presetDialog = ModalNavigator::presetDialog;
    static constexpr KelModalState unopenedAddress = ModalNavigator::unopenedAddress;
    // The address of the unopenedAddress view's request.
    static constexpr int unopenedAddressEntry = 0;

    struct HostTempo
    {
        double current = 0, previous = 0;
        bool changed = false, unset = true, increased = false, decreased = false;
    };

    explicit KelAudioProcessorEditor(KelAudioProcessor& processor);
    ~KelAudioProcessorEditor() override;

    // juce::Component
    void mouseDown(const juce::MouseEvent& event) override;
    // Message thread: Tab and Shift-Tab while the window itself has the focus
    // go to the first or last control in focus order (the framework would only
    // look among the window's own siblings).
    bool keyPressed(const juce::KeyPress& key) override;
    bool hitTest(int x, int y) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
    void paint(juce::Graphics&) override {}
    // Keeps the root layer at the zoom and the MIDI-learn frame around it.
    void resized() override;
    // juce::AudioProcessorEditor: the parameter of a control (none while Alt
    // alone is held), and the host's display scale.
    int getControlParameterIndex(juce::Component& component) override;
    void setScaleFactor(float newScale) override;
    // juce::FileDragAndDropTarget: a single file goes to the product display.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    // juce::Timer
    void timerCallback() override;
    // juce::OpenGLRenderer (render thread)
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    // juce::FocusChangeListener, juce::DarkModeSettingListener
    // The focused control becomes the display's focused element and the
    // MIDI-learn target; focus that falls back to the window while the preset
    // browser shows goes on to the browser's list.
    void globalFocusChanged(juce::Component* focused) override;
    void darkModeSettingChanged() override;
    // EditorRingReceiver: the host's tempo into the tempo record (message
    // thread); its transport, start and a reset into the display (render thread).
    void takeHostTempo(double tempo) override;
    void showHostTransport(double position, double tempo) override;
    void hostPlayingChanged(bool playing) override;
    void resetDisplay() override;

    // Assembly: builds every control, layer and toolbar once, through the window assembly.
    void buildControls() { mWindow.build(*this); }
    // Shows or hides the advanced pane; forced applies it even when unchanged.
    void setAdvancedPaneOpen(bool open, bool forced);
    void midiMapChanged();
    // The window-size rule: sizes the window for the pane state at a scale
    // factor; true when the window got exactly the requested size.
    bool applyWindowScale(bool advanced, float scaleFactor);

    // Parameter synchronisation (message thread).
    void applyParameterValue(unsigned index, float hostValue, float convertedValue);
    void setParameterFromUI(int index, float normalised);
    static std::array<bool, numParameters> getParameterLockStates(const KelPluginState& state);
    void setParameterLockStates(const std::array<bool, numParameters>& locks);

    // MIDI learn on or off: the processor's flag and target, the display's
    // flag and the glowing frame around the window.
    void toggleMidiLearn();

    // The language index every language-dependent content uses.
    int32_t getLanguageInEffect() const;
    // The DarkMode preference with "Auto" replaced by the platform's state.
    bool effectiveDark() const;

    // --- menus and their commands (message thread)
    // Every popup menu of the window ends here, also when it was dismissed;
    // editor is null once the window is gone.
    static void popupMenuCallback(int result, KelAudioProcessorEditor* editor, PopupInfo info);
    // Shows a menu at a point of the root layer; its result comes to popupMenuCallback.
    void showMenuAt(juce::Point<int> position, juce::PopupMenu& menu);
    // The context menu about the parameter under a point of the root layer,
    // or the window's menu when none is there (eventComponent null: a task
    // button's); with an anchor it opens below that root-layer rectangle.
    void showParameterMenu(juce::Point<int> position, juce::Component* eventComponent,
                           juce::Rectangle<int> anchor = {});
    // The menu command table's (MenuCommands.h).
    void runMenuCommand(int command, int argument, const PopupInfo& info);
    void setLanguage(int language);
    // 0 light, 1 dark, 2 following the platform.
    void setDarkMode(int mode);
    void setGranularity(int value);
    // 1: keyboard focus only on a double-click.
    void setKeyEntryMode(int value);
    // One per user preference (EditorPreferences.cpp): the window's parts
    // brought to the stored value, when it is built and when the value changes.
    void applyPreferences();
    void applyLanguagePreference();
    void applyDarkModePreference();
    void applyHoverMarkersPreference();
    void applyMeteringPreference();
    void applyScrollingPreference();
    void applyTooltipsPreference();
    void applyGranularityPreference();
    void applyKeyEntryPreference();
    // Parameter 0 and momentary parameters are never locked.
    void toggleParameterLock(int index);
    // The default preset as one undo step, then every lock cleared.
    void resetAllToDefaults();
    // Applies a window percentage and stores it when the host takes the size.
    bool setWindowScale(float percent);
    // Removes MIDI mappings from the saved state and the audio thread's map.
    void midiClearMap(std::vector<std::pair<MidiMessageType, int>> keys);
    std::function<void(std::vector<std::pair<MidiMessageType, int>>)> midiClearAction();
    // The Diagnostics submenu: the report with live figures, copied in full when clicked.
    juce::PopupMenu buildDiagnosticsMenu();
    void copyDiagnosticsToClipboard();

    // --- task buttons and the controls' A/B actions (message thread), through TaskCommands.h
    void taskButtonClicked(KeTaskButtonId id, unsigned selected) { mTaskCommands.clicked(id, selected); }
    void taskButtonOptionClicked(KeTaskButtonId id) { mTaskCommands.optionClicked(id); }
    void taskButtonCommandClicked(KeTaskButtonId id) { mTaskCommands.commandClicked(id); }
    void sideTaskButtonClicked(KeTaskButtonId id, unsigned selected) { mTaskCommands.sideClicked(id, selected); }
    void abActionTriggered(KelControl::ABAction action) { mTaskCommands.abAction(action); }
    // A banner toolbar button's menu, below it.
    void showBannerMenu(KeTaskButtonId id);
    // Applies a fixed window scale and stores its percentage when the host takes the size.
    void applyFixedWindowScale(float scale, int percent);
    // Opens a web address in the desktop's browser; when none can open it,
    // the window says so and shows the address for the user to copy.
    void openWebAddress(const juce::String& address);

    // --- the view in front of the controls (message thread), through the navigator
    // Switches to a state unless it and the request are the current ones;
    // withHistory records the view left, for closeModalState.
    void setModalState(KelModalState state, bool withHistory, const KelModalViewer::ModalSettings& request)
    {
        mModalNavigator.set(state, withHistory, request);
    }
    void openModalState(KelModalState state, KelModalViewer::ModalSettings request)
    {
        mModalNavigator.set(state, true, request);
    }
    // One view back: the last one recorded, else none.
    void closeModalState() { mModalNavigator.close(); }
    void closeModalStates(unsigned count);
    void showModalContent(std::shared_ptr<juce::Component> content, const KelModalViewer::ModalSettings& request);
    KelModalState modalState() const { return mModalNavigator.state(); }
    const KelModalViewer::ModalSettings& modalRequest() const { return mModalNavigator.request(); }
    std::vector<KelModalState> modalHistory() const { return mModalNavigator.history(); }
    KelModalViewer& modalViewer() { return mWindow.modalViewer(); }
    KelPresetView& presetView() { return mWindow.presetView(); }

    // Popup-menu flag: while set the editor's hitTest refuses every point.
    void setPopupMenuShowing(bool showing) { mPopupMenuShowing = showing; }

    // --- state other Parts and the tests read
    EditorProcessorAccess& processor() const { return mAccess; }
    const std::vector<std::shared_ptr<KelControl>>& controls() const { return mWindow.controls(); }
    bool isAdvancedPaneOpen() const { return mAdvancedPaneOpen; }
    int32_t renderState() const { return mRenderer.state(); }
    const HostTempo& hostTempo() const { return mHostTempo; }
    HostTempo& hostTempo() { return mHostTempo; }
    const MidiMap& midiMapCopy() const { return mMidiMap; }
    juce::KelMainToolbar& mainToolbar() const { return mWindow.mainToolbar(); }
    juce::KelBannerToolbar& bannerToolbar() const { return mWindow.bannerToolbar(); }
    juce::KelTaskButtons& taskButtons() const { return mWindow.taskButtons(); }
    KelMetaComponent& rootLayer() { return mWindow.rootLayer(); }
    // An invisible point in the root layer that the window's menus take their scale from.
    juce::Component& menuAnchor() { return mWindow.menuAnchor(); }
    KelMetaComponent& advancedLayer() { return mWindow.advancedLayer(); }
    KelMetaComponent& mainLayer() { return mWindow.mainLayer(); }
    KelMetaComponent& sideLayer() { return mWindow.sideLayer(); }
    KelMetaComponent& footerLayer() { return mWindow.footerLayer(); }
    KelUserPrefs& preferences() { return mPrefs; }
    KelPresetController& presetController() { return *mPresetController; }
    KelSketchPublic& displayPanel() { return mWindow.displayPanel(); }
    KelHUDControl& hudControl() { return mWindow.hudControl(); }
    float zoom() const { return mRenderer.zoom(); }
    // The window scale in effect, in whole percent: the one asked for, or the
    // one a host's size gave. The Window Size menu ticks it and the zoom
    // buttons step from it (UIScale keeps the user's choice).
    int windowPercentInEffect() const { return mWindowPercent; }
    bool isMidiLearnOn() const { return mMidiLearnOn; }
    juce::OpenGLContext& glContext() { return mGLContext; }
    // Any thread: the frames the render thread presented, and those the timer asked for.
    uint64_t presentedFrames() const { return mRenderer.presentedFrames(); }
    uint64_t requestedFrames() const { return mRenderer.requestedFrames(); }

private:
    void runTimerTick();
    void takeHostSetUp();
    void updateAvailability(bool withVisibility);
    void placeFocusRing();
    // Whether the window can be seen on the screen (WindowVisibility.h).
    bool windowCanBeSeen();
    // The layer tree to the render thread with a frame when one is wanted;
    // for a window nobody can see, neither.
    void handOverLayerTree(bool seen);
    // Message thread: what the window shows, for the frame report (FrameReport.h).
    std::string frameStamp();
    // Message thread: whether this tick asks for a frame; when none is asked
    // for, the display takes the steps that need none.
    bool frameWanted(bool layersChanged);
    // The display's meter data and steps, between frames, without a frame.
    void stepDisplayUnseen();
    // Every control's language, theme and hover marks.
    void restyleControls();
    DiagnosticSources diagnosticSources(bool forPopup) const;
    // The navigator's part in the window: shows a state's view; false for a
    // dialog of a kind none has.
    bool showModalView(KelModalState state, const KelModalViewer::ModalSettings& request);
    // A new preset dialog's links open through openWebAddress.
    void openLinksThroughWindow(KelPresetModal& dialog);
    // The dialog the no-browser message covered, when it was made for request;
    // null otherwise. Either way the window lets go of it.
    std::shared_ptr<KelPresetModal> takeCoveredDialog(const KelModalViewer::ModalSettings& request);
    void setAccentsHidden(const std::function<bool(const KelControl&)>& hidden);
    void showAdvancedPane(bool open);
    void applyZoom(const WindowSize& size);
    WindowSizeRequest windowSizeRequest(bool advanced, float scaleFactor) const;
    void followHostSize(const WindowSizeRequest& request);
    void setHUDValue(unsigned index, float normalised) { setParameterFromUI(int(index), normalised); }

    MidiMap mMidiMap;
    bool mSystemDarkMode = false;
    // The processor as the window reaches it (the framework's editor base keeps its own reference).
    EditorProcessorAccess& mAccess;
    KelUserPrefs mPrefs;
    const int32_t mGPUMode;
    std::shared_ptr<KelLookAndFeelWrapper> mLookAndFeel;
    HostTempo mHostTempo;
    std::shared_ptr<CPUUsage> mAudioLoad, mRenderLoad;
    juce::OpenGLContext mGLContext;
    // The component tree; goes after everything below that uses its parts.
    EditorWindowAssembly mWindow;
    std::shared_ptr<KelPresetController> mPresetController;
    bool mAdvancedPaneOpen = false;
    bool mPopupMenuShowing = false;
    float mHostScaleFactor = 1.0f;
    int mRequestedWidth = 0, mRequestedHeight = 0;
    int mWindowPercent = 100;
    MRVChecked<AudioParamsForUI> mLastHostSetUp;
    // The plug-in state's restores seen: a host's restore while the window
    // is open (a session, a preset from its own menu) selects its preset.
    uint32_t mSeenStateRestores = mAccess.pluginState().restoreCount();
    WindowVisibility mVisibility;
    bool mSeenLastTick = true;
    // Uses the members above on the render thread, which the destructor stops first.
    EditorRenderer mRenderer;
    ModalNavigator mModalNavigator{[this](KelModalState state, const KelModalViewer::ModalSettings& request) {
        return showModalView(state, request);
    }};
    // The preset dialog the no-browser message stands in front of, kept so
    // that closing the message shows it again with what was typed into it.
    std::shared_ptr<KelPresetModal> mCoveredDialog;
    bool mMidiLearnOn = false;
    std::shared_ptr<MidiLearnOverlay> mMidiLearnOverlay;
    MenuCommands mMenuCommands{*this};
    TaskCommands mTaskCommands{*this};

    JUCE_DECLARE_NON_COPYABLE(KelAudioProcessorEditor)
};
