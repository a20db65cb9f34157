#include "KelAudioProcessorEditor.h"

#include "CallbackBoundary.h"

#include <ParameterTable.h>

#include <cmath>
#include <limits>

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
      mProcessor(&processor),
      mGPUMode(int32_t(mPrefs.gpuAcceleration.value)),
      mLookAndFeel(KelLookAndFeelWrapper::getInstance()),
      mAudioLoad(processor.mAudioCPU),
      mRenderLoad(processor.mGuiCPU),
      mBasicBackground(getLanguageInEffect(), effectiveDark() ? 1 : 0, false),
      mAdvancedBackground(getLanguageInEffect(), effectiveDark() ? 1 : 0, true),
      mPresetController(processor.mPresetController),
      mFocusRing(std::make_shared<KelFocusRingParent>())
{
    for (KelMetaComponent* layer : {&mRootLayer, &mAdvancedLayer, &mMainLayer, &mSideLayer, &mFooterLayer})
        layer->setInterceptsMouseClicks(false, true);
    mFocusRing->setInterceptsMouseClicks(false, false);

    mRootLayer.scaffold->markDirty();
    KelLookAndFeel& lookAndFeel = mLookAndFeel->mLookAndFeel;
    lookAndFeel.setTheme(effectiveDark() ? 1 : 0);
    lookAndFeel.mScalePercent = mPrefs.uiScale.value;
    mTooltipWindow.setOpaque(false);

    juce::Desktop::getInstance().addFocusChangeListener(this);
    juce::Desktop::getInstance().addDarkModeSettingListener(this);

    mModalViewer = std::make_unique<KelModalViewer>();
    mModalViewer->setInterceptsMouseClicks(true, true);
    mModalViewer->setWantsKeyboardFocus(true);
    if (mPrefs.tooltips.value != KelUserPrefs::Tooltips::enabled)
        mModalViewer->dismissButton->setTooltip({});

    processor.mMidiMapChanged.connect(&KelAudioProcessorEditor::midiMapChanged, this);

    buildControls();

    // The panes open as the saved state says; a state from before the
    // "AdvancedPaneOpen" attribute has only the older one; a new instance
    // follows the preference.
    KelPluginState& state = processor.mPluginState;
    const juce::String openText = state.getAttribute("AdvancedPaneOpen");
    const bool open = openText.isNotEmpty() ? attributeIsTrue(openText)
                      : attributeIsTrue(state.getAttribute("AdvancedPaneIsOpen"))
                          || mPrefs.alwaysOpenAdvPane.value != KelUserPrefs::AlwaysOpenAdvPane::closedInNewInstances;
    setAdvancedPaneOpen(open, true);

    processor.mUndoManager.undoStateChanged.connect(&juce::KelMainToolbar::setUndoRedoState, mMainToolbar.get());
    const unsigned position = processor.mUndoManager.getPosition();
    mMainToolbar->setUndoRedoState(position > 0, processor.mUndoManager.getHistory().size() > position);

    for (const ParameterSpec& spec : parameterTable)
    {
        juce::KelAudioParameter* parameter = processor.mParameters.at(size_t(spec.index));
        const float value = parameter->convertValue(2, parameter->mPlainValue.load());
        applyParameterValue(unsigned(spec.index), value, value);
    }

    setWantsKeyboardFocus(mPrefs.doubleClickKeyEntry.value != KelUserPrefs::DoubleClickKeyEntry::doubleClick);
    setParameterLockStates(getParameterLockStates(state));
    mMidiMap = state.getMidiMap();
    mHostTempo = HostTempo{120.0, 120.0, true, false, false, false};

    juce::OpenGLPixelFormat pixelFormat(8, 8, 16, 0);
    pixelFormat.multisamplingLevel = 4;
    mGLContext.setOpenGLVersionRequired(juce::OpenGLContext::openGL3_2);
    mGLContext.setRenderer(this);
    mGLContext.setComponentPaintingEnabled(false);
    mGLContext.setMultisamplingEnabled(true);
    mGLContext.setPixelFormat(pixelFormat);

    // Work queued for an earlier window is stale for this one.
    processor.mTimerRing.discardPending();
    processor.mRenderRing.discardPending();

    mGLContext.attachTo(*this);
    timerCallback();
    startTimer(timerPeriodMs);
}

KelAudioProcessorEditor::~KelAudioProcessorEditor()
{
    stopTimer();
    mProcessor->mTimerRing.closeConsumer();
    mProcessor->mRenderRing.closeConsumer();
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    juce::Desktop::getInstance().removeDarkModeSettingListener(this);
    // Learning needs the window that shows it; a closed window must not leave
    // the audio thread recording mappings.
    mProcessor->mMidiLearnArmed = false;
    mProcessor->mMidiLearnTarget = -1;
    mMidiLearnOn = false;

    mClosing = true;
    mMessageLock.abort();
    mGLContext.detach();
    juce::PopupMenu::dismissAllActiveMenus();
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent(i);
}

void KelAudioProcessorEditor::mouseDown(const juce::MouseEvent&)
{
    runAtCallbackBoundary([this] {
        if (getWantsKeyboardFocus() && isEnabled())
            grabKeyboardFocus();
    });
}

bool KelAudioProcessorEditor::hitTest(int x, int y)
{
    return !mPopupMenuShowing && juce::Component::hitTest(x, y);
}

void KelAudioProcessorEditor::darkModeSettingChanged()
{
    runAtCallbackBoundary([this] { mSystemDarkMode = juce::Desktop::getInstance().isDarkModeActive(); });
}

int32_t KelAudioProcessorEditor::getLanguageInEffect() const
{
    const auto language = mPrefs.language.value;
    return language >= KelLanguage::English && language < KelLanguage::None ? int32_t(language)
                                                                             : int32_t(KelLanguage::English);
}

bool KelAudioProcessorEditor::effectiveDark() const
{
    switch (mPrefs.darkMode.value)
    {
    case KelUserPrefs::DarkMode::on:
        return true;
    case KelUserPrefs::DarkMode::automatic:
        return mSystemDarkMode;
    default:
        return false;
    }
}

bool KelAudioProcessorEditor::applyWindowScale(bool advanced, float scaleFactor)
{
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0.0f)
        scaleFactor = 1.0f;
    const int width = juce::roundToInt(float(advanced ? fullWidth : basicWidth) * scaleFactor);
    const int height = juce::roundToInt(float(canvasHeight) * scaleFactor);
    mRequestedWidth = width;
    mRequestedHeight = height;
    mZoom = scaleFactor;
    mRootLayer.setTransform(juce::AffineTransform::scale(scaleFactor));
    setSize(width, height);
    return getWidth() == width && getHeight() == height;
}

void KelAudioProcessorEditor::midiMapChanged()
{
    mMidiMap = mProcessor->mPluginState.getMidiMap();
}

void KelAudioProcessorEditor::sideTaskButtonClicked(KeTaskButtonId id, unsigned selected)
{
    if (id == TaskButton::advancedControls)
        setAdvancedPaneOpen(selected == 1, false);
}

float constExp(float x)
{
    // Below -104 the result is below the smallest float; the recursion would
    // only go deeper. Not a number stays one.
    if (std::isnan(x))
        return x;
    if (x < -104.0f)
        return 0.0f;
    if (x < 0.0f)
        return constExp(x + 1.0f) / 2.7182817f;
    constexpr float epsilon = 1.0f / 8388608.0f; // 2^-23
    float sum = 1.0f + x;
    if (std::fabs(1.0f - sum) <= epsilon)
        return 1.0f;
    float power = x;
    float factorial = 1.0f;
    for (int n = 2;; ++n)
    {
        power *= x;
        factorial *= float(n);
        const float next = sum + power / factorial;
        if (!std::isfinite(next))
            return next == next ? next : std::numeric_limits<float>::infinity();
        if (std::fabs(next - sum) <= epsilon)
            return sum;
        sum = next;
    }
}
