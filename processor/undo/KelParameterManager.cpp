#include "KelParameterManager.h"

#include <ParameterConversions.h>
#include <ParameterTable.h>

#include <algorithm>

KelParameterManager::KelParameterManager(juce::AudioProcessor& p, KelUndoManager& u, const ParameterLinkRules& l)
    : processor(p), undoManager(u), links(l),
      hasLinks(std::any_of(l.begin(), l.end(), [](const ParameterLinkRule& rule) { return !rule.empty(); }))
{
    processor.addListener(this);
}

KelParameterManager::~KelParameterManager()
{
    processor.removeListener(this);
}

void KelParameterManager::setPresetController(std::weak_ptr<KelPresetController> store)
{
    presetController = std::move(store);
}

std::unique_ptr<ChangeAction> KelParameterManager::makeAction() const
{
    auto action = std::make_unique<ChangeAction>();
    for (StateSnapshot* snapshot : {&action->before, &action->after})
    {
        snapshot->processor = &processor;
        snapshot->presetController = presetController;
    }
    action->before.modified = presetModifiedFlag(presetController);
    return action;
}

// A parameter already held keeps its earliest value: a second begin (a host
// repeating it, or MIDI moving a parameter again while another drag is open)
// must not add an entry that no end could ever match.
void KelParameterManager::addBefore(int index)
{
    if (pending->before.findItem(index) != nullptr)
        return;
    if (const auto* parameter = parameterAt(processor, index))
        pending->before.items.add({index, parameter->getValue()});
}

void KelParameterManager::setAfter(int index)
{
    if (const auto* parameter = parameterAt(processor, index))
        pending->after.setItem(index, parameter->getValue());
}

void KelParameterManager::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    if (!isParameterIndex(index) || parameterAt(processor, index) == nullptr)
        return;
    if (!pending)
        pending = makeAction();

    addBefore(index);
    const std::vector<int> targets = links[size_t(index)].targets();
    if (targets.empty())
        return;
    for (const int target : targets)
        if (isParameterIndex(target))
            addBefore(target);
    linkedInGesture.insert(index);
}

void KelParameterManager::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    // An end without a matching begin (some hosts send them) is ignored.
    if (!isParameterIndex(index) || !pending || pending->before.findItem(index) == nullptr)
        return;

    setAfter(index);
    if (linkedInGesture.erase(index) != 0)
        for (const int target : links[size_t(index)].targets())
            if (isParameterIndex(target))
                setAfter(target);

    // Complete once every gesture opened for this change has ended.
    if (pending->after.items.size() != pending->before.items.size())
        return;
    if (pendingChangedSomething())
        recordPending();
    else
        pending.reset();
}

// Compared per parameter: overlapping gestures may end in another order than
// they began, which is no change.
bool KelParameterManager::pendingChangedSomething() const
{
    if (pending->before.presetId != pending->after.presetId)
        return true;
    return !std::all_of(pending->before.items.begin(), pending->before.items.end(), [this](const auto& item) {
        const StateSnapshot::Item* after = pending->after.findItem(item.index);
        return after != nullptr && after->value == item.value;
    });
}

void KelParameterManager::recordPending()
{
    pending->after.modified = presetModifiedFlag(presetController);
    if (pending->before.presetId.isEmpty())
        undoManager.startNewSetIfStepExpired();
    undoManager.perform(pending.release(), false);
}

void KelParameterManager::beginChange(juce::String presetId)
{
    undoManager.startNewSet = true;
    pending = makeAction();
    pending->before.capture(presetId);
}

void KelParameterManager::endChange(juce::String presetId)
{
    if (!pending)
        return;
    pending->after.capture(presetId);
    undoManager.perform(pending.release(), false);
}

int KelParameterManager::toggleAB(const juce::String& presetId, bool copyToBoth)
{
    const juce::String leaving = activeSlot == 0 ? "A" : "B";
    const juce::String entering = activeSlot == 0 ? "B" : "A";
    activeSlot = 1 - activeSlot;

    if (copyToBoth)
    {
        storeABSnapshot("A", presetId);
        storeABSnapshot("B", presetId);
        return activeSlot;
    }

    storeABSnapshot(leaving, presetId);
    const auto slot = abSlots.find(entering.toStdString());
    if (slot != abSlots.end())
    {
        // Held here: listeners of the restore may replace the slot.
        const std::shared_ptr<StateSnapshot> snapshot = slot->second;
        snapshot->restore();
    }
    return activeSlot;
}

void KelParameterManager::storeABSnapshot(const juce::String& name, const juce::String& presetId)
{
    auto snapshot = std::make_shared<StateSnapshot>();
    snapshot->processor = &processor;
    snapshot->presetController = presetController;
    snapshot->capture(presetId);
    abSlots[name.toStdString()] = std::move(snapshot);
}

void KelParameterManager::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float newValue)
{
    if (!isParameterIndex(index))
        return;
    parameterChanged.emit(index, newValue);
    // hasLinks is constant: without links nothing below is touched, from any thread.
    if (hasLinks && linkedInGesture.count(index) != 0)
        applyLinks(index, newValue);
}

// Moves each link target the source's rule moves; when the rule leaves a
// target where it is, the target's own rule (when it links back) may move the
// source instead.
void KelParameterManager::applyLinks(int source, float normalised)
{
    const float s = normalisedToPlain(source, normalised);
    for (const int target : links[size_t(source)].targets())
    {
        auto* targetParameter = isParameterIndex(target) ? parameterAt(processor, target) : nullptr;
        if (targetParameter == nullptr)
            continue;

        const float v = normalisedToPlain(target, targetParameter->getValue());
        const float moved = snapParameterValue(target, links[size_t(source)].apply(s, v));
        if (moved != v)
        {
            setParameterNotifying(*targetParameter, convertToNormalised(target, moved));
            continue;
        }

        const ParameterLinkRule& back = links[size_t(target)];
        const std::vector<int> backTargets = back.targets();
        if (std::find(backTargets.begin(), backTargets.end(), source) == backTargets.end())
            continue;
        const float sourceMoved = snapParameterValue(source, back.apply(v, s));
        if (sourceMoved != s)
            if (auto* sourceParameter = parameterAt(processor, source))
                setParameterNotifying(*sourceParameter, convertToNormalised(source, sourceMoved));
    }
}
