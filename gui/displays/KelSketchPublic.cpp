/*
 * Hosts the display scene as a component and stands between it, the processor's parameters and the
 * render thread. setHostConfig() makes or removes the scene; a frame runs prepareFrame(), which
 * hands over changed settings, then compositeFrame(), which draws. Mouse and key events go to the
 * scene under the mutex, and mouse changes and gestures come back in pending lists that
 * applyPendingChanges() sends to the parameters. Pointer gestures open at the host are tracked in
 * gestureAtHost, so they can be ended even when the scene goes first. Closing the GL context sets
 * remakeDisplay, and the next prepareFrame() replaces the scene.
 */
#include "KelSketchPublic.h"

#include "DroppedErrors.h"
#include "ParameterSteps.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace
{
// The display's set-up from the processor's record: the chain's rate, its
// block size and the output channels its meter receives.
DisplaySetup displaySetupOf(const KelAudioProcessor::AudioParamsForUI& record)
{
    return DisplaySetup{record.innerSampleRate, record.numOutputChannels};
}

// Snapping granularity of a display change: the command key always gives
// fine steps; shift switches between the standard step and the preference's.
int granularityOf(const ParameterChange& change, int32_t coarsePreference)
{
    // A drag carries its mouse button in the flags, which would defeat the exact comparisons
    // below. Command together with shift matches neither of them and gets the plain step.
    const int keys = juce::ModifierKeys(change.modifierFlags).withoutMouseButtons().getRawFlags();
    if (!change.applyGranularity || keys == juce::ModifierKeys::commandModifier)
        return 0;
    // With the preference at 1 a plain change gets 2 and a shifted one 1; with any other
    // preference it is the reverse.
    const bool coarse = coarsePreference == 1;
    if (keys == juce::ModifierKeys::shiftModifier)
        return coarse ? 1 : 2;
    return coarse ? 2 : 1;
}

// The pending lists are reused and start empty for the next event, also
// after a change with a bad parameter index threw.
struct EmptiedOnExit
{
    std::vector<ParameterChange>& changes;
    std::vector<GestureEvent>& gestures;
    ~EmptiedOnExit()
    {
        changes.clear();
        gestures.clear();
    }
};

SketchKey sketchKeyOf(const KelKeyHandler::HeldKey& held)
{
    return SketchKey{held.key.getKeyCode(), held.key.getModifiers().getRawFlags(), int32_t(held.key.getTextCharacter()),
                     held.pressTime, held.eventTime};
}
} // namespace

KelSketchPublic::KelSketchPublic(const std::array<juce::KelAudioParameter*, numParameters>& processorParameters,
                                 bool gpu)
    : useGPU(gpu)
{
    focusData->margin = 2.5f;
    for (size_t i = 0; i < size_t(displayParameterCount) && i < processorParameters.size(); ++i)
        parameters[i] = processorParameters[i];
    pendingChanges.reserve(displayParameterCount);
    // One event can both begin and end a gesture on each parameter, hence twice the count.
    pendingGestures.reserve(2 * displayParameterCount);
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(true);
    setInterceptsMouseClicks(true, true);
    self = this;
}

KelSketchPublic::~KelSketchPublic()
{
    // The controls are shared and can outlive the panel, so they must let go of keyForwarder
    // before it is destroyed.
    for (const auto& control : registeredControls)
        if (control)
            control->removeKeyListener(&keyForwarder);
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The display's open gestures end with it.
    for (size_t i = 0; i < parameters.size(); ++i)
        for (bool* open : {&gestureAtHost[i], &orphanedGestures[i]})
            if (std::exchange(*open, false) && parameters[i] != nullptr)
                parameters[i]->endGesture(juce::KelAudioParameter::pointerGesture);
    display.reset();
    if (meterMessaging)
        meterMessaging->clearSubscriptions();
}

bool KelSketchPublic::isValid(const AudioParamsForUI& record)
{
    // A zero block size, rate or channel count means there is nothing to display yet;
    // setHostConfig() then removes the scene.
    return record.innerBlockSize != 0 && record.innerSampleRate > 0 && record.numInputChannels != 0
           && record.numOutputChannels != 0;
}

bool KelSketchPublic::sameRecord(const AudioParamsForUI& a, const AudioParamsForUI& b)
{
    // The meter hub is left out on purpose of this comparison, because setHostConfig() compares it
    // separately by pointer.
    return a.innerBlockSize == b.innerBlockSize && a.hostBlockSize == b.hostBlockSize
           && a.innerSampleRate == b.innerSampleRate && a.hostSampleRate == b.hostSampleRate
           && a.numInputChannels == b.numInputChannels && a.numOutputChannels == b.numOutputChannels
           && a.latencySamples == b.latencySamples && a.inputLayout == b.inputLayout
           && a.outputLayout == b.outputLayout;
}

void KelSketchPublic::detach(MeterMessaging* hub)
{
    if (hub != nullptr)
        hub->clearSubscriptions();
}

void KelSketchPublic::setHostConfig(const AudioParamsForUI& record)
{
    std::shared_ptr<MeterMessaging> hub = record.meterMessaging.lock();
    // The same record and hub again change nothing, so the scene and its state survive repeated
    // calls. remakeDisplay overrides this, since the record is then unchanged but the scene has
    // lost its GPU objects.
    if (hub == meterMessaging && sameRecord(record, hostInfo) && !remakeDisplay)
        return;
    // Both hubs are cleared before makeDisplay() hands the new one to a scene. Clearing afterwards
    // would also drop whatever that scene had subscribed.
    detach(meterMessaging.get());
    detach(hub.get());
    meterMessaging = std::move(hub);

    std::lock_guard<std::recursive_mutex> lock(mutex);
    remakeDisplay = false;
    if (isValid(record))
    {
        makeDisplay(record);
        return;
    }
    removeDisplay();
    // The next valid record, even one equal to the last, makes a new display.
    hostInfo = AudioParamsForUI{};
}

void KelSketchPublic::makeDisplay(const AudioParamsForUI& record)
{
    // The new scene is built before the old one is removed, so a constructor that throws leaves
    // the old scene in place.
    auto next = std::make_unique<MRV0417KelSketch>(SketchConfig{722, 404, useGPU}, displaySetupOf(record),
                                                   meterMessaging.get());
    removeDisplay();
    display = std::move(next);
    if (meterMessaging)
        meterMessaging->open();
    // A forced frame is what makes renderFrame() prepare the GPU contexts, which a new scene does
    // not have.
    forceFrame = true;
    initializeSketch();
    hostInfo = record;
    hostInfo.meterMessaging = meterMessaging;
}

void KelSketchPublic::removeDisplay()
{
    if (!display)
        return;
    // GPU objects are freed while the scene still exists; this needs the editor's GL context to be
    // current.
    display->releaseGPUResources();
    // Its gestures stay open at the host until the message thread ends them.
    bool orphaned = false;
    // Each open gesture moves from one list to the other, so the next scene starts with none
    // marked and can begin its own.
    for (size_t i = 0; i < gestureAtHost.size(); ++i)
        if (std::exchange(gestureAtHost[i], false))
            orphaned = orphanedGestures[i] = true;
    display.reset();
    // The message carries a copy of the panel handle and tests it when it runs, as the panel may
    // be gone by then. Without a message manager nothing is queued, and the flags wait for the
    // destructor.
    if (orphaned && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync([panel = self] {
            if (panel != nullptr)
                panel->endOrphanedGestures();
        });
}

void KelSketchPublic::endOrphanedGestures()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // The flag is cleared as it is read, so a second queued message finds nothing left to end.
    for (size_t i = 0; i < orphanedGestures.size(); ++i)
        if (std::exchange(orphanedGestures[i], false) && parameters[i] != nullptr)
            parameters[i]->endGesture(juce::KelAudioParameter::pointerGesture);
}

void KelSketchPublic::registerDisplayDrawnControl(const std::shared_ptr<KelControl>& control)
{
    control->addKeyListener(&keyForwarder);
    registeredControls.push_back(control);
}

void KelSketchPublic::mapControl(unsigned parameterIndex, std::shared_ptr<KelControl> control)
{
    controlMap[parameterIndex] = std::move(control);
}

SketchControlTarget* KelSketchPublic::lookUpControl(unsigned parameterIndex)
{
    const auto found = controlMap.find(parameterIndex);
    if (found == controlMap.end() || !found->second)
        return nullptr;
    // The adapter is kept between lookups because it remembers which keys are down, which is how
    // it tells a repeat from a new press. It is replaced only when the parameter has been mapped
    // to another control, and that ends the life of the pointer returned earlier.
    auto& target = controlTargets[parameterIndex];
    if (!target || &target->control() != found->second.get())
        target = std::make_unique<ControlKeyTarget>(*found->second);
    return target.get();
}

void KelSketchPublic::applyAdvancedPane()
{
    display->advancedPaneOpen = advancedPaneOpen.get();
    display->advancedPaneChanged();
}

void KelSketchPublic::applyLanguage()
{
    const int32_t value = language.get();
    for (const auto& element : display->elements)
    {
        // The elements draw onto canvases of their own, so text in the old language stays visible
        // until they redraw.
        element->language = value;
        element->redrawAll = true;
    }
}

void KelSketchPublic::applyDarkMode()
{
    const bool dark = darkMode.get() == 1;
    for (const auto& element : display->elements)
    {
        // Elements in the sidebar stay light in either mode. They are all updated before the scene
        // itself is told.
        element->darkMode = dark && !element->inSidebar;
        element->darkModeChanged();
        element->redrawAll = true;
    }
    display->darkModeChanged();
}

void KelSketchPublic::applyFocusedParameter()
{
    const int32_t value = focusedParameter.get();
    // A new scene starts at -1, so initializeSketch() tells the elements only when some parameter
    // has focus.
    if (value == display->focusedParameter)
        return;
    display->focusedParameter = value;
    for (const auto& element : display->elements)
        element->setFocusedParameter(value);
}

void KelSketchPublic::applyMetering()
{
    const bool enabled = meteringEnabled.get();
    // Switching metering on starts the elements from a reset state; switching it off leaves their
    // state alone and only tells them.
    if (enabled)
        display->resetElements();
    for (const auto& element : display->elements)
    {
        element->meteringEnabled = enabled;
        element->meteringChanged();
        element->redrawAll = true;
    }
}

void KelSketchPublic::applyDoubleClickKeyEntry()
{
    const bool doubleClick = doubleClickKeyEntry.get() == 1;
    display->doubleClickKeyEntry = doubleClick;
    for (const auto& element : display->elements)
        element->doubleClickKeyEntry = doubleClick;
}

void KelSketchPublic::applyElementStates(const ElementStateExchange::States* states)
{
    if (states != nullptr)
        display->applyParameterActivity(*states);
}

void KelSketchPublic::initializeSketch()
{
    if (!display)
        return;
    // The callbacks are set before any state is applied. They reach back into this panel, which
    // owns the scene and so outlives it.
    display->controlLookup = [this](unsigned index) { return lookUpControl(index); };
    display->releaseAllKeys = [this] { keyHandler.releaseAllKeys(); };
    applyAdvancedPane();
    applyFocusedParameter();
    applyMetering();
    applyDoubleClickKeyEntry();
    display->setHostTransport(position, tempo);
    applyDarkMode();
    applyLanguage();
    // A new scene has received no states at all, so it takes the newest ones even if an earlier
    // scene already consumed the change.
    applyElementStates(elementStates.takeNewest());
}

void KelSketchPublic::forceFullRefresh()
{
    if (!display)
        return;
    display->fullRedraw = true;
    // Moving the tick forward makes renderFrame() count its one-second refresh from here.
    display->lastTick = std::chrono::steady_clock::now();
}

void KelSketchPublic::resetDisplay()
{
    if (!display)
        return;
    display->resetElements();
    forceFullRefresh();
    initializeSketch();
}

void KelSketchPublic::prepareFrame(float glScale)
{
    if (remakeDisplay)
    {
        // A copy is needed: setHostConfig() takes its record by reference and assigns hostInfo on
        // the way, so passing hostInfo itself would let the argument change under it.
        const AudioParamsForUI last = hostInfo;
        setHostConfig(last);
    }
    if (!display)
        return;
    if (advancedPaneOpen.takeChange())
        applyAdvancedPane();
    if (language.takeChange())
        applyLanguage();
    if (darkMode.takeChange())
        applyDarkMode();
    if (focusedParameter.takeChange())
        applyFocusedParameter();
    if (meteringEnabled.takeChange())
        applyMetering();
    if (doubleClickKeyEntry.takeChange())
        applyDoubleClickKeyEntry();
    // Reading and clearing in one step means that a change flagged while this frame runs is kept
    // for the next one.
    if (transportChanged.exchange(false))
        display->setHostTransport(position, tempo);
    applyElementStates(elementStates.takeIfChanged());
    display->updateParameterValues(parametersChanged.exchange(false), parameterPairs);
    display->renderFrame(forceFrame.load(), glScale);
    // Cleared only after renderFrame() returned, so a frame that throws is forced again.
    forceFrame = false;
}

void KelSketchPublic::compositeFrame()
{
    if (!display)
        return;
    // The full integer range takes in every draw order, and the null target is the window's own
    // framebuffer.
    display->compositeLayers(nullptr, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    display->advanceTransition();
    // Elements are redrawn during compositing, so the full-redraw mark must last until that is
    // done.
    display->fullRedraw = false;
    // What is stored here is the outline last shown, against which wantsFrame() compares.
    if (focusOverlayVisible.load())
        *focusData = focusOutline();
}

KelFocusRing::Data KelSketchPublic::focusOutline()
{
    FocusOutline outline;
    // With no valid focused element the ring keeps the default outline at the origin.
    float originX = 0, originY = 0;
    const int32_t focused = display->focusedElement;
    if (focused >= 0 && focused < int32_t(display->elements.size()))
    {
        MRVSketch& element = *display->elements[size_t(focused)];
        outline = element.getFocusOutline();
        originX = element.spec->x;
        originY = element.spec->y;
    }
    // Starting from the stored ring carries over its margin and shape, which the scene does not
    // supply.
    KelFocusRing::Data ring = *focusData;
    ring.x = outline.x + originX;
    // Shapes other than 0 and 2 sit one unit higher: an outline y of 10 in an element at y 20
    // gives 29 for shape 1 and 30 for shape 0.
    ring.y = outline.y + originY - (ring.shape != 0 && ring.shape != 2 ? 1.0f : 0.0f);
    ring.width = outline.width;
    ring.height = outline.height;
    ring.cornerRadius = outline.corner;
    const juce::Colour colour(outline.argb);
    ring.colour[0] = colour.getFloatRed();
    ring.colour[1] = colour.getFloatGreen();
    ring.colour[2] = colour.getFloatBlue();
    ring.colour[3] = colour.getFloatAlpha();
    ring.visible = true;
    return ring;
}

void KelSketchPublic::deliverMeterData()
{
    if (!meterMessaging)
        return;
    try
    {
        meterMessaging->deliverPending();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("meter delivery");
        // A meter reading lost; the next delivery brings newer ones.
    }
}

bool KelSketchPublic::hasPendingInput() const
{
    // Granularity only shapes the changes input makes; nothing draws it.
    return forceFrame.load() || parametersChanged.load() || advancedPaneOpen.pending() || language.pending()
           || darkMode.pending() || meteringEnabled.pending() || doubleClickKeyEntry.pending()
           || focusedParameter.pending() || elementStates.pending();
}

void KelSketchPublic::stepUnseen()
{
    if (display)
        display->stepUnseen();
}

bool KelSketchPublic::wantsFrame()
{
    if (hasPendingInput() || remakeDisplay)
        return true;
    if (!display)
        return false;
    if (display->wantsFrame())
        return true;
    if (!focusOverlayVisible.load())
        return false;
    // Recomputing the outline catches a focused element that moved or changed its ring without
    // asking for a redraw. Shape and margin need no comparison, as focusOutline() copies them from
    // the stored ring. A ring not yet visible asks for a frame too.
    const KelFocusRing::Data outline = focusOutline();
    const KelFocusRing::Data& shown = *focusData;
    return outline.x != shown.x || outline.y != shown.y || outline.width != shown.width
           || outline.height != shown.height || outline.cornerRadius != shown.cornerRadius || !shown.visible
           || !std::equal(std::begin(outline.colour), std::end(outline.colour), std::begin(shown.colour));
}

void KelSketchPublic::openGLContextClosing()
{
    if (display)
    {
        // The scene object itself stays, so input still finds it until prepareFrame() replaces it
        // using the last record.
        display->releaseGPUResources();
        remakeDisplay = true;
    }
    detach(meterMessaging.get());
}

void KelSketchPublic::setHostTransport(double newPosition, double newTempo)
{
    // Hosts can report the same transport over and over; only a real difference raises the flag.
    if (newPosition == position && newTempo == tempo)
        return;
    previousPosition = std::exchange(position, newPosition);
    previousTempo = std::exchange(tempo, newTempo);
    transportChanged = true;
}

void KelSketchPublic::setElementParameterState(int elementId, int parameterIndex, bool active)
{
    elementStates.set(elementId, parameterIndex, active);
}

bool KelSketchPublic::isInterestedInFiles(const juce::StringArray& files)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!display)
        return false;
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.toStdString());
    return display->isInterestedInFiles(paths);
}

void KelSketchPublic::filesDropped(const juce::StringArray& files, int x, int y)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!display)
        return;
    std::vector<std::string> paths;
    for (const auto& file : files)
        paths.push_back(file.toStdString());
    // The guard empties the lists on each way out, including the MIDI learn return, where the
    // dropped changes are discarded, and an exception from at().
    const EmptiedOnExit emptied{pendingChanges, pendingGestures};
    display->filesDropped(paths, x, y, pendingChanges);
    if (midiLearnActive)
        return;
    for (const ParameterChange& change : pendingChanges)
    {
        juce::KelAudioParameter* parameter = parameters.at(size_t(change.parameterIndex));
        if (parameter == nullptr)
            continue;
        const float value = snapNormalisedValue(unsigned(change.parameterIndex), 0, change.normalisedValue);
        // A drop is a complete edit, so each parameter gets a gesture of its own kind. It is not
        // entered in gestureAtHost, which holds pointer gestures only.
        parameter->beginGesture(juce::KelAudioParameter::programmaticGesture);
        juce::ParameterGestureGuard guard(*parameter, juce::KelAudioParameter::programmaticGesture);
        parameter->setValue(value);
        parameter->sendValueChangedMessageToListeners(value);
    }
}

void KelSketchPublic::applyPendingChanges()
{
    const EmptiedOnExit emptied{pendingChanges, pendingGestures};
    const auto parameterAt = [this](int32_t index) { return parameters.at(size_t(index)); };
    // Begins go out first, then values, then ends, so that a value lies inside its gesture even
    // when one event carries all three. The flag in gestureAtHost lets only the first begin
    // through.
    for (const GestureEvent& gesture : pendingGestures)
        if (gesture.begin && !midiLearnActive)
            if (auto* parameter = parameterAt(gesture.parameterIndex);
                parameter != nullptr && !std::exchange(gestureAtHost[size_t(gesture.parameterIndex)], true))
                parameter->beginGesture(juce::KelAudioParameter::pointerGesture);
    if (!midiLearnActive)
        for (const ParameterChange& change : pendingChanges)
            if (auto* parameter = parameterAt(change.parameterIndex))
            {
                const float value = snapNormalisedValue(
                    unsigned(change.parameterIndex), granularityOf(change, granularity.get()), change.normalisedValue);
                parameter->setValue(value);
                parameter->sendValueChangedMessageToListeners(value);
            }
    // Ends reach the host whenever their begin did, also under MIDI learn.
    for (const GestureEvent& gesture : pendingGestures)
        if (!gesture.begin)
            if (auto* parameter = parameterAt(gesture.parameterIndex);
                std::exchange(gestureAtHost[size_t(gesture.parameterIndex)], false) && parameter != nullptr)
                parameter->endGesture(juce::KelAudioParameter::pointerGesture);
}

bool KelSketchPublic::handleMouse(int kind, const juce::MouseEvent& event)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!display)
    {
        // A scene removed under the pointer can leave its cursor behind, so the panel's own is put
        // back.
        if (std::exchange(hasSavedCursor, false))
            setMouseCursor(savedCursor);
        return false;
    }
    SketchMouseEvent sketchEvent;
    sketchEvent.x = event.position.x;
    sketchEvent.y = event.position.y;
    sketchEvent.downX = event.mouseDownPosition.x;
    sketchEvent.downY = event.mouseDownPosition.y;
    sketchEvent.clickCount = event.getNumberOfClicks();
    sketchEvent.modifierFlags = event.mods.getRawFlags();
    // Events of child components can arrive here as well; the scene must not move its key focus
    // for a press that began in one of them.
    sketchEvent.startedInSketchControl = event.originalComponent != this;
    const bool handled = display->routeMouse(kind, sketchEvent, pendingChanges, pendingGestures);

    std::optional<int> cursor;
    if (display->hasCapture && display->capturedElement >= 0
        && display->capturedElement < int32_t(display->elements.size()))
        cursor = display->elements[size_t(display->capturedElement)]->getMouseCursor();
    if (cursor)
    {
        // The panel's cursor is saved only on the first change. Saving again while an element's
        // cursor is showing would lose the one to restore.
        if (!std::exchange(hasSavedCursor, true))
            savedCursor = getMouseCursor();
        setMouseCursor(juce::MouseCursor(juce::MouseCursor::StandardCursorType(*cursor)));
    }
    else if (std::exchange(hasSavedCursor, false))
        setMouseCursor(savedCursor);

    if (!handled)
        return false;
    // Focus is settled after routing, because the scene decides during the press which element, if
    // any, has it.
    if (kind == SketchMouseKind::mouseDown && event.originalComponent == this)
        takeKeyboardFocusAfterPress();
    applyPendingChanges();
    return true;
}

void KelSketchPublic::takeKeyboardFocusAfterPress()
{
    // A press that left no element focused gives the keyboard back to the editor. Otherwise the
    // panel takes it, unless it already has it; focus in a child does not count.
    if (display->focusedElement < 0)
        keyOrigin.returnFocusToEditor();
    else if (!hasKeyboardFocus(false))
        grabKeyboardFocus();
}

void KelSketchPublic::passToParent(int kind, const juce::MouseEvent& event)
{
    juce::Component* parent = getParentComponent();
    if (parent == nullptr)
        return;
    // The parent expects positions in its own coordinates. The mutex taken by handleMouse() is
    // already released when its handler runs.
    const juce::MouseEvent relative = event.getEventRelativeTo(parent);
    switch (kind)
    {
    case SketchMouseKind::mouseEnter: parent->mouseEnter(relative); break;
    case SketchMouseKind::mouseExit: parent->mouseExit(relative); break;
    case SketchMouseKind::mouseDown: parent->mouseDown(relative); break;
    case SketchMouseKind::mouseUp: parent->mouseUp(relative); break;
    case SketchMouseKind::mouseMove: parent->mouseMove(relative); break;
    default: parent->mouseDrag(relative); break;
    }
}

void KelSketchPublic::mouseEnter(const juce::MouseEvent& e)
{
    if (!handleMouse(SketchMouseKind::mouseEnter, e))
        passToParent(SketchMouseKind::mouseEnter, e);
}
void KelSketchPublic::mouseExit(const juce::MouseEvent& e)
{
    if (!handleMouse(SketchMouseKind::mouseExit, e))
        passToParent(SketchMouseKind::mouseExit, e);
}
void KelSketchPublic::mouseDown(const juce::MouseEvent& e)
{
    if (!handleMouse(SketchMouseKind::mouseDown, e))
        passToParent(SketchMouseKind::mouseDown, e);
}
void KelSketchPublic::mouseUp(const juce::MouseEvent& e)
{
    if (!handleMouse(SketchMouseKind::mouseUp, e))
        passToParent(SketchMouseKind::mouseUp, e);
}
void KelSketchPublic::mouseMove(const juce::MouseEvent& e)
{
    if (!handleMouse(SketchMouseKind::mouseMove, e))
        passToParent(SketchMouseKind::mouseMove, e);
}
void KelSketchPublic::mouseDrag(const juce::MouseEvent& e)
{
    if (!handleMouse(SketchMouseKind::mouseDrag, e))
        passToParent(SketchMouseKind::mouseDrag, e);
}

bool KelSketchPublic::keyPressed(const juce::KeyPress& key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // False without a scene, or when the handler declines the key, lets JUCE offer it to the
    // parent components.
    return display && keyHandler.keyPressed(key, this);
}

bool KelSketchPublic::keyStateChanged(bool isKeyDown)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    return display && keyHandler.keyStateChanged(isKeyDown, this);
}

void KelSketchPublic::focusGained(FocusChangeType) { focusOverlayVisible = true; }

void KelSketchPublic::focusLost(FocusChangeType)
{
    focusOverlayVisible = false;
    focusData->visible = false;
    // Focus can be lost inside a call that already holds this mutex, as when Escape makes
    // keyDown() return focus to the editor. That is why the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!display)
        return;
    // Key-ups will no longer arrive here, so held keys are released now; otherwise their controls
    // would keep waiting for the end of the press.
    keyHandler.releaseAllKeys();
    display->focusedElement = -1;
}

bool KelSketchPublic::DisplayKeyHandler::isKeyTarget(juce::Component* origin)
{
    // Only keys pressed on the panel itself count; those of hosted controls come in through the
    // key forwarder.
    return origin == &mPanel && mPanel.display != nullptr;
}

bool KelSketchPublic::DisplayKeyHandler::keyDown(const HeldKey& key)
{
    return mPanel.display && mPanel.display->isKeyTarget()
           && mPanel.display->keyDown(sketchKeyOf(key), &mPanel.keyOrigin);
}

bool KelSketchPublic::DisplayKeyHandler::keyUp(const HeldKey& key)
{
    // Unlike keyDown(), this does not ask whether an element has focus: a key held while focus
    // moved away must still be released on its controls.
    return mPanel.display && mPanel.display->keyUp(sketchKeyOf(key));
}

namespace
{
// The first element hosting the control a key came from that consumes the key.
template <class Deliver>
bool deliverToHostingElement(const KelSketchAbstract& display, juce::Component* origin, Deliver deliver)
{
    for (const auto& element : display.elements)
        for (const auto& control : element->sketchControls)
            if (control.get() == origin && deliver(*element))
                return true;
    return false;
}
} // namespace

bool KelSketchPublic::SketchControlKeyForwarder::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    // The forwarder is called straight from the control, not through the panel's own key methods,
    // so it has to take the lock itself.
    std::lock_guard<std::recursive_mutex> lock(mPanel.mutex);
    return mPanel.display && deliverToHostingElement(*mPanel.display, origin, [&](MRVSketch& element) {
               return element.keyPressed(key, origin);
           });
}

bool KelSketchPublic::SketchControlKeyForwarder::keyStateChanged(bool isKeyDown, juce::Component* origin)
{
    std::lock_guard<std::recursive_mutex> lock(mPanel.mutex);
    return mPanel.display && deliverToHostingElement(*mPanel.display, origin, [&](MRVSketch& element) {
               return element.keyStateChanged(isKeyDown, origin);
           });
}
