#include "KelAudioProcessorEditor.h"

#include "CallbackBoundary.h"
#include "ControlFocusTraverser.h"
#include "EditorInputRules.h"
#include "LanguageInEffect.h"
#include "OpenGLAvailability.h"

#include <ParameterTable.h>

namespace
{
// A saved boolean attribute read as the framework reads booleans: true when
// it starts with 1, t or y.
bool attributeIsTrue(const juce::String& text)
{
    const juce::juce_wchar first = text.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}
} // namespace

KelAudioProcessorEditor::KelAudioProcessorEditor(KelAudioProcessor& processor)
    : juce::AudioProcessorEditor(processor),
      mSystemDarkMode(juce::Desktop::getInstance().isDarkModeActive()),
      mAccess(processor),
      mGPUMode(int32_t(mPrefs.gpuAcceleration.value)),
      mLookAndFeel(KelLookAndFeelWrapper::getInstance()),
      mAudioLoad(mAccess.audioLoadMeter()),
      mRenderLoad(mAccess.renderLoadMeter()),
      mWindow(mAccess, mGPUMode == 1, getLanguageInEffect(), effectiveDark() ? 1 : 0),
      mPresetController(mAccess.presetController()),
      mRenderer(mAccess, *this, mGLContext, mWindow.displayPanel(), mWindow.focusRing(), mWindow.paneBackgrounds(),
                *mRenderLoad)
{
    KelLookAndFeel& lookAndFeel = mLookAndFeel->mLookAndFeel;
    lookAndFeel.setTheme(effectiveDark() ? 1 : 0);
    lookAndFeel.mScalePercent = mPrefs.uiScale.value;

    juce::Desktop::getInstance().addFocusChangeListener(this);
    juce::Desktop::getInstance().addDarkModeSettingListener(this);

    const OpenGLBitDepths depths;
    // Anything below may throw (a control's constructor, a checked look-up);
    // the desktop must then not keep a listener that is about to go away.
    try
    {
        buildControls();
        mRenderer.hideDisplayWhile(mWindow.modalViewer().showing);
        mAccess.midiMapChanged().connect(&KelAudioProcessorEditor::midiMapChanged, this);
        applyPreferences();
        mWindow.displayPanel().focusedParameter.set(-1);

        // The panes open as the saved state says; a state from before the
        // "AdvancedPaneOpen" attribute has only the older one; a new instance
        // follows the preference.
        KelPluginState& state = mAccess.pluginState();
        const juce::String openText = state.getAttribute("AdvancedPaneOpen");
        const bool open = openText.isNotEmpty() ? attributeIsTrue(openText)
                                                : attributeIsTrue(state.getAttribute("AdvancedPaneIsOpen"))
                                                      || mPrefs.alwaysOpenAdvPane.value
                                                             != KelUserPrefs::AlwaysOpenAdvPane::closedInNewInstances;
        setAdvancedPaneOpen(open, true);

        mAccess.undoManager().undoStateChanged.connect(&juce::KelMainToolbar::setUndoRedoState, &mWindow.mainToolbar());
        const unsigned position = mAccess.undoManager().getPosition();
        mWindow.mainToolbar().setUndoRedoState(position > 0, mAccess.undoManager().getHistory().size() > position);

        for (const ParameterSpec& spec : parameterTable)
        {
            juce::KelAudioParameter* parameter = mAccess.parameters().at(size_t(spec.index));
            const float value = parameter->normalisedFromPlain(parameter->mPlainValue.load());
            applyParameterValue(unsigned(spec.index), value, value);
        }

        mWindow.hudControl().valueRequested.connect(&KelAudioProcessorEditor::setHUDValue, this);
        setParameterLockStates(getParameterLockStates(state));
        mMidiMap = state.getMidiMap();
        mHostTempo = HostTempo{120.0, 120.0, true, false, false, false};

        // Single-sampled: the composite is whole-pixel quads of anti-aliased
        // rasters (EditorRenderer.cpp). No continuous repainting: frames come
        // when the timer asks for them (FramePacing.h).
        juce::OpenGLPixelFormat pixelFormat(depths.red, depths.alpha, depths.depth, depths.stencil);
        mGLContext.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
        mGLContext.setRenderer(this);
        mGLContext.setComponentPaintingEnabled(false);
        mGLContext.setContinuousRepainting(false);
        mGLContext.setPixelFormat(pixelFormat);

        // Work queued for an earlier window is stale for this one.
        mAccess.timerRing().discardPending();
        mAccess.renderRing().discardPending();
    }
    catch (...)
    {
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        juce::Desktop::getInstance().removeDarkModeSettingListener(this);
        throw;
    }

    // A display without OpenGL is a failed render state from the start, as
    // one whose version is too old: the window works without its drawing.
    if (displayOffersOpenGL(depths))
        mGLContext.attachTo(*this);
    else
        mRenderer.markFailed();
    timerCallback();
    startTimer(timerPeriodMs);
}

KelAudioProcessorEditor::~KelAudioProcessorEditor()
{
    stopTimer();
    mAccess.timerRing().closeConsumer();
    mAccess.renderRing().closeConsumer();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    juce::Desktop::getInstance().removeDarkModeSettingListener(this);
    // Learning needs the window that shows it; a closed window must not leave
    // the audio thread recording mappings.
    mAccess.midiLearnArmed() = false;
    mAccess.midiLearnTarget() = -1;
    mMidiLearnOn = false;

    mRenderer.closing();
    mGLContext.detach();
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent(i);
}

void KelAudioProcessorEditor::newOpenGLContextCreated() { mRenderer.contextCreated(); }

void KelAudioProcessorEditor::renderOpenGL() { mRenderer.renderFrame(); }

void KelAudioProcessorEditor::openGLContextClosing() { mRenderer.contextClosing(); }

void KelAudioProcessorEditor::showHostTransport(double position, double tempo)
{
    mWindow.displayPanel().setHostTransport(position, tempo);
}

void KelAudioProcessorEditor::hostPlayingChanged(bool playing)
{
    if (playing)
        mWindow.displayPanel().forceFullRefresh();
}

void KelAudioProcessorEditor::resetDisplay() { mWindow.displayPanel().resetDisplay(); }

bool KelAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    runAtCallbackBoundary([&] {
        if (key.getKeyCode() != juce::KeyPress::tabKey || !hasKeyboardFocus(false))
            return;
        const auto mods = key.getModifiers();
        if (mods.isCommandDown() || mods.isAltDown())
            return;
        const auto traverser = createKeyboardFocusTraverser();
        juce::Component* next =
            mods.isShiftDown() ? traverser->getPreviousComponent(this) : traverser->getNextComponent(this);
        if (next != nullptr && next != this)
        {
            next->grabKeyboardFocus();
            used = true;
        }
    });
    return used;
}

void KelAudioProcessorEditor::mouseDown(const juce::MouseEvent& event)
{
    runAtCallbackBoundary([&] {
        if (isParameterMenuClick(event.mods))
        {
            const juce::MouseEvent inRoot = event.getEventRelativeTo(&mWindow.rootLayer());
            showParameterMenu({int(inRoot.position.x), int(inRoot.position.y)}, &mWindow.rootLayer());
            return;
        }
        if (getWantsKeyboardFocus() && isEnabled())
            grabKeyboardFocus();
    });
}

bool KelAudioProcessorEditor::hitTest(int x, int y) { return !mPopupMenuShowing && juce::Component::hitTest(x, y); }

std::unique_ptr<juce::ComponentTraverser> KelAudioProcessorEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ControlFocusTraverser>(*this, mWindow.controls(), mAdvancedPaneOpen);
}

bool KelAudioProcessorEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    bool interested = false;
    runAtCallbackBoundary(
        [&] { interested = isSingleFileDrag(files) && mWindow.displayPanel().isInterestedInFiles(files); });
    return interested;
}

void KelAudioProcessorEditor::filesDropped(const juce::StringArray& files, int x, int y)
{
    runAtCallbackBoundary([&] {
        if (!shouldDeliverDrop(files))
            return;
        const auto point = mWindow.displayPanel().getLocalPoint(this, juce::Point<int>(x, y));
        mWindow.displayPanel().filesDropped(files, point.x, point.y);
    });
}

void KelAudioProcessorEditor::toggleMidiLearn()
{
    mMidiLearnOn = !mMidiLearnOn;
    int target = -1;
    if (auto* control = dynamic_cast<KelControl*>(juce::Component::getCurrentlyFocusedComponent());
        control != nullptr && isParentOf(control))
        target = int(control->parameterIndex());
    mAccess.midiLearnTarget() = mMidiLearnOn ? target : -1;
    mAccess.midiLearnArmed() = mMidiLearnOn;

    // The MIDI Learn button pulses while learning and ends its pulse fully opaque.
    ControlAnimation& pulse = mWindow.bannerToolbar().buttons.at(TaskButton::midiLearn)->painter().pulse();
    if (mMidiLearnOn)
        pulse.start();
    else
    {
        // Ends at the next frame, without the restart a start queues.
        pulse.restart = false;
        pulse.finishNow = true;
    }

    // A click on "hq" must not move the learn target, which follows the focus.
    const bool armed = mMidiLearnOn;
    mWindow.controlSettings().update([armed](ControlSettings& settings) { settings.midiLearnArmed = armed; });
    const int32_t keyEntry = mWindow.controlSettings().current()->doubleClickKeyEntry;
    for (const auto& control : mWindow.controls())
    {
        control->setMouseClickGrabsKeyboardFocus(
            controlTakesFocusOnClick(keyEntry, mMidiLearnOn, control->parameterIndex()));
        control->updateMouseCursor();
    }
    mWindow.displayPanel().setMidiLearnActive(mMidiLearnOn);
    if (mMidiLearnOn)
    {
        mMidiLearnOverlay = std::make_shared<MidiLearnOverlay>();
        mMidiLearnOverlay->setBounds(mWindow.rootLayer().getLocalBounds());
        mWindow.rootLayer().addAndMakeVisible(*mMidiLearnOverlay);
    }
    else if (mMidiLearnOverlay != nullptr)
    {
        mWindow.rootLayer().removeChildComponent(mMidiLearnOverlay.get());
        mMidiLearnOverlay.reset();
    }
}

void KelAudioProcessorEditor::resized()
{
    runAtCallbackBoundary([this] {
        // A size other than the one asked for comes from the host (an LV2 host's
        // resize, a host adjusting our request): the layout scales to fill it.
        if (getWidth() != mRequestedWidth || getHeight() != mRequestedHeight)
            followHostSize(windowSizeRequest(mAdvancedPaneOpen, float(mPrefs.uiScale.value) * 0.01f));
        mWindow.rootLayer().setTransform(juce::AffineTransform::scale(mRenderer.zoom()));
        if (mMidiLearnOverlay != nullptr)
            mMidiLearnOverlay->setBounds(0, 0, mWindow.rootLayer().getWidth(), mWindow.rootLayer().getHeight());
    });
}

int KelAudioProcessorEditor::getControlParameterIndex(juce::Component& component)
{
    if (suppressesParameterQuery(juce::ModifierKeys::currentModifiers))
        return -1;
    if (auto* control = dynamic_cast<KelControl*>(&component))
        return int(control->parameterIndex());
    return -1;
}

void KelAudioProcessorEditor::setScaleFactor(float newScale)
{
    runAtCallbackBoundary([&] {
        if (!hostScaleFactorDiffers(mHostScaleFactor, newScale))
            return;
        mHostScaleFactor = newScale;
        juce::AudioProcessorEditor::setScaleFactor(newScale);
    });
}

void KelAudioProcessorEditor::globalFocusChanged(juce::Component* focused)
{
    runAtCallbackBoundary([&] {
        auto* focusable = dynamic_cast<KelFocusRing*>(focused);
        const int32_t id = focusable != nullptr ? focusable->focusData->focusId : -1;
        mWindow.displayPanel().focusedParameter.set(id);
        mAccess.midiLearnTarget() = id;

        // The focus came to the window itself (it was activated again after
        // the component that had the focus went, such as a dialog that closed
        // while another window was active): while the preset browser shows
        // with no dialog over it, its list takes it, so its keys work again.
        KelPresetView& browser = mWindow.presetView();
        if (focused != nullptr && (focused == this || focused->isParentOf(this)) && browser.isShowing()
            && !mWindow.modalViewer().showing.load() && browser.list() != nullptr)
            browser.list()->grabKeyboardFocus();
    });
}

void KelAudioProcessorEditor::darkModeSettingChanged()
{
    runAtCallbackBoundary([this] {
        mSystemDarkMode = juce::Desktop::getInstance().isDarkModeActive();
        setDarkMode(int(mPrefs.darkMode.value));
    });
}

int32_t KelAudioProcessorEditor::getLanguageInEffect() const
{
    return languageInEffect(int(mPrefs.language.value), mAccess.hostLanguageTag());
}

bool KelAudioProcessorEditor::effectiveDark() const
{
    return effectiveDarkMode(int32_t(mPrefs.darkMode.value), mSystemDarkMode);
}

void KelAudioProcessorEditor::midiMapChanged() { mMidiMap = mAccess.pluginState().getMidiMap(); }
