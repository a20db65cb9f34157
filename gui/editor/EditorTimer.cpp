// The 16 ms tick that keeps the window in step with the processor: queued
// work, host set-up, parameter changes, refresh, focus ring and the layer
// tree's hand-over to the render thread, with a frame asked for only when
// something shown would change and the window can be seen, and a wake for X
// events read off the connection unseen; and the parameter-sync routines.
#include "CallbackBoundary.h"
#include "KelAudioProcessorEditor.h"
#include "QueuedXEventsWake.h"

#include <ParameterConversions.h>
#include <ParameterTable.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

namespace
{
bool sameSetUp(const KelAudioProcessor::AudioParamsForUI& a, const KelAudioProcessor::AudioParamsForUI& b)
{
    // Compares owners, not addresses: if neither orders before the other, both share one owner or
    // both are empty. A new hub therefore counts as a new set-up even when all the numbers match.
    const bool sameHub =
        !a.meterMessaging.owner_before(b.meterMessaging) && !b.meterMessaging.owner_before(a.meterMessaging);
    return a.innerBlockSize == b.innerBlockSize && a.hostBlockSize == b.hostBlockSize
           && a.innerSampleRate == b.innerSampleRate && a.hostSampleRate == b.hostSampleRate
           && a.numInputChannels == b.numInputChannels && a.numOutputChannels == b.numOutputChannels
           && a.latencySamples == b.latencySamples && a.inputLayout == b.inputLayout && a.outputLayout == b.outputLayout
           && sameHub;
}
} // namespace

void KelAudioProcessorEditor::timerCallback()
{
    runAtCallbackBoundary([this] { runTimerTick(); });
}

// The order matters: queued work and parameter values come first, then the components refresh,
// then the focus ring is placed, and only then is the layer tree collected, so that a frame shows
// this tick's state rather than the last one's.
void KelAudioProcessorEditor::runTimerTick()
{
    mAccess.timerRing().drain(this);
    takeHostSetUp();
    mAccess.retryMidiMapSend();

    // Gathered over the whole loop, so that many changed parameters with channel rules cost one
    // pass over the controls instead of one each.
    bool availabilityAsked = false;
    for (size_t i = 0; i < size_t(numParameters); ++i)
    {
        float current = 0, previous = 0;
        if (!mAccess.parameterUIs()[i]->takeChangedValue(current, previous))
            continue;
        applyParameterValue(unsigned(i), current, current);
        availabilityAsked = availabilityAsked || !parameterSpec(int(i)).channelRules.empty();
    }

    // Compared for difference, not order: several restores between two ticks lead to one
    // reselection, and a counter that wraps still registers.
    if (const uint32_t restores = mAccess.pluginState().restoreCount(); restores != mSeenStateRestores)
    {
        mSeenStateRestores = restores;
        mWindow.reselectLastPreset();
    }

    if (mHostTempo.changed)
    {
        const double bpm = mHostTempo.current;
        mWindow.controlSettings().update([bpm](ControlSettings& settings) {
            settings.hostBpm = bpm;
            settings.hostBpmValid = true;
        });
    }

    if (availabilityAsked)
        updateAvailability(false);

    // Asked once: on Linux whether a window shows is a question to the X server.
    const bool seen = windowCanBeSeen();
    // The cheap result of seen comes first, so a window that cannot be seen skips the other
    // questions and all the refreshing below.
    const bool rootShowing = seen && isShowing() && mWindow.rootLayer().isVisible();
    for (KelMetaComponent* layer :
         {&mWindow.mainLayer(), &mWindow.sideLayer(), &mWindow.advancedLayer(), &mWindow.footerLayer()})
        if (rootShowing && layer->isVisible())
            for (const auto& child : layer->childComponents)
                child->refresh(false);

    // Must precede the hand-over: the render thread draws the ring only while the published
    // snapshot carries the same target as currentData.
    placeFocusRing();

    if (rootShowing)
    {
        for (const auto& child : mWindow.rootLayer().childComponents)
            child->refresh(false);
        mWindow.modalViewer().refresh(false);
    }

    handOverLayerTree(seen);

    // The tempo flags describe one tick only, so whatever reads them has to run above. With unset
    // cleared, the next tempo is compared with the current one instead of being taken as the
    // first.
    mHostTempo.changed = mHostTempo.unset = mHostTempo.increased = mHostTempo.decreased = false;
    mHostTempo.previous = mHostTempo.current;

    // Last, after this tick's own questions to the X server, which read
    // events as the render thread's frames do.
    wakeForQueuedXEvents(*this);
}

void KelAudioProcessorEditor::takeHostTempo(double tempo)
{
    HostTempo& record = mHostTempo;
    // There is nothing to compare a first tempo with, so no direction is set. The flag stays up
    // until the tick ends, so a second tempo before then is taken the same way.
    if (record.unset)
    {
        record.current = record.previous = tempo;
        record.changed = true;
        return;
    }
    // A repeated tempo leaves the record alone, so the control settings are not updated for it.
    if (tempo == record.current)
        return;
    record.previous = std::exchange(record.current, tempo);
    // Directions add up until the tick clears them: 120, 125, 122 in one tick leaves both flags
    // set, with previous 125 and current 122.
    record.increased = record.increased || tempo > record.previous;
    record.decreased = record.decreased || tempo < record.previous;
    record.changed = true;
}

void KelAudioProcessorEditor::takeHostSetUp()
{
    const auto [record, fresh] = mAccess.editorSetUpMailbox().fetch();
    // A record that is not fresh is still taken while this editor holds none, so one already
    // fetched from the mailbox is not missed.
    if (record == nullptr || (!fresh && mLastHostSetUp.isValid()))
        return;
    // A set-up published again with equal contents stops here, which spares the pass over all
    // controls.
    if (mLastHostSetUp.isValid() && sameSetUp(mLastHostSetUp.get(), *record))
        return;
    mLastHostSetUp = *record;
    updateAvailability(true);
}

void KelAudioProcessorEditor::updateAvailability(bool withVisibility)
{
    for (const auto& control : mWindow.controls())
    {
        control->updateParameterState();
        // The visibility flag is passed back unchanged; the point is to run the control's
        // setVisible again after its parameter state was updated. Only a new host set-up asks for
        // this.
        if (withVisibility)
            control->setVisible(control->isVisible());
    }
}

void KelAudioProcessorEditor::placeFocusRing()
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    // JUCE keeps one focused component for the whole process, which may sit in another window, so
    // only descendants of this editor count. Anything else, or a component that is no
    // KelFocusRing, gives a null target and no ring.
    auto* focusable = (focused != nullptr && isParentOf(focused)) ? dynamic_cast<KelFocusRing*>(focused) : nullptr;
    std::shared_ptr<KelFocusRing::Data> target = focusable != nullptr ? focusable->focusData : nullptr;
    KelFocusRingParent& ring = mWindow.focusRing();
    // Bounds are worked out only when the target changes, not on each tick.
    if (std::atomic_load(&ring.currentData) == target)
        return;
    // The render thread loads this pointer while drawing, so it must be replaced atomically.
    std::atomic_store(&ring.currentData, target);
    ring.focusChanged = true;
    if (focusable != nullptr && ring.getParentComponent() != nullptr)
    {
        const auto area = ring.getParentComponent()->getLocalArea(focused, focused->getLocalBounds());
        // Leaves 8 units around the control on each side: one at (100, 50) sized 40 by 20 gives a
        // ring at (92, 42) sized 56 by 36.
        ring.setBounds(area.getX() - 8, area.getY() - 8, std::max(0, area.getWidth() + 16),
                       std::max(0, area.getHeight() + 16));
    }
}

bool KelAudioProcessorEditor::windowCanBeSeen()
{
    juce::ComponentPeer* peer = getPeer();
    // Without a peer there is no native window yet, and 0 is passed in place of its id.
    return mVisibility.canBeSeen(peer != nullptr ? uint32_t(reinterpret_cast<uintptr_t>(peer->getNativeHandle())) : 0);
}

void KelAudioProcessorEditor::handOverLayerTree(bool seen)
{
    // Detaching ends the render thread's work for good, and the window carries on without its
    // drawing. Later ticks find the context detached and just return.
    if (mRenderer.state() == renderFailed)
    {
        if (mGLContext.isAttached())
            mGLContext.detach();
        return;
    }
    // Nobody sees the window: no frame is asked for, so the render thread
    // sleeps, and the display goes on unseen, ready for the frame that shows
    // the window again.
    if (!seen)
    {
        mSeenLastTick = false;
        stepDisplayUnseen();
        return;
    }
    std::vector<KelLayerNode> nodes;
    collectLayerNodes(nodes, *this, {});
    // The tree is published on every tick the window is seen, even if no frame follows, and the
    // answer says whether it differs from the last. The stamp's text is built only when frames are
    // reported.
    const bool layersChanged = mRenderer.publishLayerTree(
        std::move(nodes), std::atomic_load(&mWindow.focusRing().currentData),
        mRenderer.reportsFrames() ? frameStamp() : std::string());
    // The first seen tick after an unseen one asks for a frame even if nothing changed, since the
    // changes made meanwhile were never drawn.
    const bool reappeared = !std::exchange(mSeenLastTick, true);

    juce::Component* target = mGLContext.getTargetComponent();
    // frameWanted has to stay first in this condition: it also takes the pending render request,
    // delivers meter data and steps the display, which a short-circuit would skip.
    if ((frameWanted(layersChanged) || reappeared) && target != nullptr && target->getCachedComponentImage() != nullptr)
        mRenderer.requestFrame();
}

void KelAudioProcessorEditor::stepDisplayUnseen()
{
    // Only tried, so the message thread never waits for a frame; if one is still running, this
    // tick's step is dropped.
    const std::unique_lock<std::mutex> frameLock = mRenderer.tryFrameLock();
    if (!frameLock.owns_lock())
        return;
    mWindow.displayPanel().deliverMeterData();
    if (!mWindow.modalViewer().showing.load())
        mWindow.displayPanel().stepUnseen();
}

std::string KelAudioProcessorEditor::frameStamp()
{
    const KelPresetController& store = *mPresetController;
    // The index can be stale after the list shrinks, so it is checked against the size; without a
    // valid preset the stamp says -1.
    const bool current = store.hasCurrent && store.currentIndex < store.presets.size();
    // The browser: hidden (0), shown over a list older than the store's last reload (1), or current (2).
    const KelPresetView& view = mWindow.presetView();
    const int browser = !view.isVisible() ? 0 : view.isUpdatePending() ? 1 : 2;
    // Preset 3 with the browser up to date, one reload and no dialog reads "preset=3 browser=2
    // reloads=1 dialog=0".
    return "preset=" + std::to_string(current ? int(store.currentIndex) : -1) + " browser=" + std::to_string(browser)
           + " reloads=" + std::to_string(store.reloads)
           + " dialog=" + (mWindow.modalViewer().showing.load() ? "1" : "0");
}

bool KelAudioProcessorEditor::frameWanted(bool layersChanged)
{
    // Taking the request clears it, so it is done unconditionally; left behind an earlier true
    // condition, it would stay and cause an extra frame later.
    bool wanted = mRenderer.takeRenderRequest();
    wanted = layersChanged || mRenderer.paneBackgroundsDirty() || mAccess.renderRing().hasPending()
             || mAccess.renderSetUpMailbox().hasFresh() || wanted;
    const bool displayShown = !mWindow.modalViewer().showing.load();
    // The earlier result goes last, so the display is asked even when a frame is already wanted.
    // Under a modal viewer the display is not drawn and its input is no reason for a frame.
    wanted = (displayShown && mWindow.displayPanel().hasPendingInput()) || wanted;
    // While a frame runs, its end says whether it needs another.
    const std::unique_lock<std::mutex> frameLock = mRenderer.tryFrameLock();
    if (!frameLock.owns_lock())
        return wanted;
    // Meter data is taken between frames too, or a silent input would need
    // frames only to find out that nothing moves.
    mWindow.displayPanel().deliverMeterData();
    // Both questions read state that the render thread changes during a frame, so they need the
    // lock held here.
    wanted = (displayShown && mWindow.displayPanel().wantsFrame()) || mRenderer.focusRingOutdated() || wanted;
    // The display's frame logic goes on where a frame would show nothing new.
    if (!wanted && displayShown)
        mWindow.displayPanel().stepUnseen();
    return wanted;
}

// Carries one parameter value to everything that depends on it: its control, the display, the HUD,
// the controls it shows, hides or disables, and the preset's modified state. Controls are indexed
// by parameter number, and at() throws on an index outside the list.
void KelAudioProcessorEditor::applyParameterValue(unsigned index, float hostValue, float convertedValue)
{
    KelControl& control = *mWindow.controls().at(index);
    const bool changed = control.setNormalisedValue(hostValue);
    const ParameterSpec& spec = parameterSpec(int(index));

    mWindow.displayPanel().offerParameterPair(index, {hostValue, convertedValue});
    mWindow.hudControl().updateFromParameter(index, hostValue);

    if (!spec.switchListsA.empty() && !spec.switchListsB.empty())
    {
        // The plain value, cut to an integer, picks the lists: 1.0 hides the controls in
        // switchListsA[1] and shows those in switchListsB[1]. A negative value turns into a huge
        // unsigned one and fails the range check.
        const auto v = size_t(int(normalisedToPlain(int(index), hostValue)));
        if (v < spec.switchListsB.size() && v < spec.switchListsA.size())
        {
            // Hiding comes first, so a control named in both lists ends up visible.
            for (int32_t hidden : spec.switchListsA[v])
                mWindow.controls().at(size_t(hidden))->setVisible(false);
            for (int32_t shown : spec.switchListsB[v])
                mWindow.controls().at(size_t(shown))->setVisible(true);
        }
    }

    if (!spec.disableWhen.empty())
    {
        const float plain = normalisedToPlain(int(index), hostValue);
        const auto match = spec.disableWhen.find(plain);
        // Every target is told, not just the matching ones, so that those disabled by an earlier
        // value come back. With targets 5 and 7 and a value that lists only 5, control 5 goes off
        // and 7 goes on.
        for (int32_t dependent : spec.disableTargets)
        {
            const bool off = match != spec.disableWhen.end()
                             && std::find(match->second.begin(), match->second.end(), dependent) != match->second.end();
            KelControl& target = *mWindow.controls().at(size_t(dependent));
            // The controlling index goes along, so the control can tell one parameter's switch
            // from another's; its look is updated only when the call reports a change.
            if (target.setSwitchedOff(index, off))
                target.updateDisabledState();
        }
    }

    // Runs over all parameters, because the step above may have disabled a control that itself
    // governs others. It has to follow that step, as it reads isDisabled.
    for (size_t i = 0; i < size_t(numParameters); ++i)
        for (int32_t dependent : parameterSpec(int(i)).disableTargets)
        {
            // The dependent's own table entry decides whether it follows its controller's disabled
            // state.
            if (parameterTable.at(size_t(dependent)).inheritDisable != 1)
                continue;
            KelControl& target = *mWindow.controls().at(size_t(dependent));
            const bool enabled = !mWindow.controls().at(i)->isDisabled();
            if (target.setControllerEnabled(unsigned(i), enabled))
                target.updateDisabledState();
        }

    // Same scheme as disableWhen, for display elements: each target gets true if the current value
    // lists it and false otherwise, including when the value has no entry.
    if (!spec.elementStateWhen.empty())
    {
        const auto match = spec.elementStateWhen.find(normalisedToPlain(int(index), hostValue));
        for (int32_t element : spec.elementTargets)
            mWindow.displayPanel().setElementParameterState(
                element, int(index),
                match != spec.elementStateWhen.end()
                    && std::find(match->second.begin(), match->second.end(), element) != match->second.end());
    }

    mPresetController->updateModified(int(index), hostValue);

    // With the advanced pane closed, a changed control on it cannot be seen, so the button that
    // opens the pane flashes instead. A value the control already had causes no flash.
    if (!mAdvancedPaneOpen && changed && isAdvancedPane(spec.pane))
        mWindow.taskButtons().buttons.at(TaskButton::advancedControls)->painter().flash().start();
}

void KelAudioProcessorEditor::setParameterFromUI(int index, float normalised)
{
    if (index < 0 || index >= numParameters)
        return;
    juce::AudioProcessorParameter* parameter = mAccess.parameters()[size_t(index)];
    // The value is set before the listeners hear of it, so one that reads the parameter back gets
    // the new value.
    parameter->setValue(normalised);
    parameter->sendValueChangedMessageToListeners(normalised);
}

// Missing, unreadable or wrongly shaped text leaves every parameter unlocked rather than reporting
// an error.
std::array<bool, numParameters> KelAudioProcessorEditor::getParameterLockStates(const KelPluginState& state)
{
    std::array<bool, numParameters> locks{};
    const juce::String text = state.getAttribute("ParameterLockStates");
    if (text.isEmpty())
        return locks;
    juce::var parsed;
    if (juce::JSON::parse(text, parsed).failed())
        return locks;
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || parsed.isArray())
        return locks;
    for (size_t i = 0; i < locks.size(); ++i)
    {
        const juce::Identifier name{juce::String(int(i))};
        // Keys are the parameter numbers as text, and reading stops at the first one that is
        // missing or not a boolean: with "0", "1" and "3" present, entry 3 is ignored and stays
        // unlocked.
        if (!object->hasProperty(name) || !object->getProperty(name).isBool())
            break;
        locks[i] = bool(object->getProperty(name));
    }
    return locks;
}

void KelAudioProcessorEditor::setParameterLockStates(const std::array<bool, numParameters>& locks)
{
    std::array<bool, numParameters> shown = locks;
    for (size_t i = 0; i < locks.size(); ++i)
    {
        KelControl& control = *mWindow.controls().at(i);
        control.setLocked(locks[i]);
        // Read back from the control, which may not have taken the requested lock.
        shown[i] = control.painter().staging.locked;
    }
    // The stored state is rewritten only when some control ended up different from the request, so
    // that it matches what the window shows.
    if (shown != locks)
        mAccess.pluginState().setParameterLockStates(shown);
}
