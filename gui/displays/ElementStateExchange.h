#pragma once
// The display elements' parameter states (element id → parameter index →
// whether the parameter's value is one the parameter table lists for the
// element), set by the editor's parameter synchronisation and taken by the
// display each frame through a triple buffer: the render thread only ever
// receives the newest whole map, never an older one after a newer.
//
// Threads: set() on the message thread (it copies the map, so it allocates);
// takeIfChanged() on the render thread, which neither waits nor allocates;
// pending() on any.
// Owned by the display panel.

#include "MRVDataMover.h"

#include <atomic>
#include <map>

class ElementStateExchange
{
public:
    using States = std::map<int, std::map<int, bool>>;

    // Message thread. False (and nothing is published) when the state is already held.
    bool set(int elementId, int parameter, bool active);

    // Render thread: the newest states when any changed since the last take, else null.
    // The pointer stays valid until the next call.
    const States* takeIfChanged();
    // Render thread: the newest states whether or not they changed (null before
    // the first set), for a display that starts afresh.
    const States* takeNewest();
    // Any thread: new states wait for the next frame.
    bool pending() const { return mChanged.load(std::memory_order_acquire); }

private:
    States mStates;
    MRVDataMover<States> mMover;
    std::atomic<bool> mChanged{false};
};
