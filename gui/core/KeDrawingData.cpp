#include "KeDrawingData.h"

#include <juce_core/juce_core.h>

std::shared_ptr<KeDrawingData> KeDrawingData::getShared()
{
    static juce::SpinLock lock;
    static std::weak_ptr<KeDrawingData> live;
    const juce::SpinLock::ScopedLockType hold(lock);
    if (auto data = live.lock())
        return data;
    auto data = std::make_shared<KeDrawingData>(KeDrawingJSON::getInstance());
    live = data;
    return data;
}
