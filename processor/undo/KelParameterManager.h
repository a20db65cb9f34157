#pragma once
// Turns parameter gestures into undo steps and keeps the A/B compare slots.
//
// It listens to the processor like any processor listener. A gesture begin
// opens a pending change holding the value before; when every gesture opened
// for it has ended and a value really changed, the change becomes one undo
// step (ChangeAction). A change that ends less than half a second after the
// current step was created joins that step, so quick successive adjustments
// undo together; the time comes from the undo history's clock, which tests
// replace. A preset load, bracketed by beginChange and endChange, is always a
// step of its own. Message thread only, except audioProcessorParameterChanged
// (see there); no locks.
//
// The manager needs of the processor only juce::AudioProcessor: its listener
// registration and its parameters in index order, whose getValue() is the
// current normalised value and whose setValue plus the framework's
// notification is how every change reaches the host. So it works on the
// plug-in's processor and on a small test processor alike.

#include "ChangeAction.h"
#include "KelUndoManager.h"
#include "ParameterLinkRules.h"
#include "StateSnapshot.h"

#include <KelPresetController.h>
#include <KelSignals.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <set>
#include <string>

class KelParameterManager : public juce::AudioProcessorListener, public KelSignals::Trackable
{
public:
    // Registers with the processor; both must outlive the manager.
    KelParameterManager(juce::AudioProcessor& processor, KelUndoManager& undoManager,
                        const ParameterLinkRules& links = productParameterLinkRules());
    ~KelParameterManager() override;

    KelParameterManager(const KelParameterManager&) = delete;
    KelParameterManager& operator=(const KelParameterManager&) = delete;

    // Where snapshots read the modified flag and restore the preset selection.
    void setPresetController(std::weak_ptr<KelPresetController> store);

    // Bracket a change of many parameters (a preset load, a pasted preset
    // address) into one undo step of its own. presetId names the preset
    // current before (beginChange) and after (endChange).
    void beginChange(juce::String presetId);
    void endChange(juce::String presetId);

    // A/B compare: stores the current state in the slot being left and
    // restores the other slot's state, if any (with copyToBoth: stores the
    // current state in both). Returns the new active slot, 0 "A" or 1 "B".
    // Switching is not an undo step.
    int toggleAB(const juce::String& presetId, bool copyToBoth);
    void storeABSnapshot(const juce::String& name, const juce::String& presetId);
    int getActiveSlot() const { return activeSlot; }

    // juce::AudioProcessorListener. Indices outside 0..23 are ignored.
    // Parameter changes may arrive on any thread; with no links in the
    // table they only emit parameterChanged.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;

    // Every parameter change, as (index, normalised value).
    KelSignals::Signal<void(int, float)> parameterChanged;

private:
    std::unique_ptr<ChangeAction> makeAction() const;
    void addBefore(int index);
    void setAfter(int index);
    bool pendingChangedSomething() const;
    void recordPending();
    void applyLinks(int source, float normalised);

    juce::AudioProcessor& processor;
    KelUndoManager& undoManager;
    const ParameterLinkRules links;
    const bool hasLinks;

    std::unique_ptr<ChangeAction> pending;
    std::map<std::string, std::shared_ptr<StateSnapshot>> abSlots;
    std::set<int> linkedInGesture; // gestured parameters whose links are applied
    std::weak_ptr<KelPresetController> presetController;
    int activeSlot = 0;
};
