/*
 * Keeps the full map on the setting side and publishes a fresh copy with a flag for each real
 * change.
 */
#include "ElementStateExchange.h"

bool ElementStateExchange::set(int elementId, int parameter, bool active)
{
    auto& forElement = mStates[elementId];
    const auto held = forElement.find(parameter);
    if (held != forElement.end() && held->second == active)
        return false;
    forElement[parameter] = active;
    // The map is written before the flag is raised, so a taker that sees the flag finds this
    // state.
    mMover.write() = mStates;
    mChanged.store(true, std::memory_order_release);
    return true;
}

const ElementStateExchange::States* ElementStateExchange::takeIfChanged()
{
    if (!mChanged.exchange(false, std::memory_order_acq_rel))
        return nullptr;
    return mMover.read();
}

const ElementStateExchange::States* ElementStateExchange::takeNewest()
{
    mChanged.store(false, std::memory_order_release);
    return mMover.read();
}
