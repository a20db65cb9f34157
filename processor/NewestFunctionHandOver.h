#pragma once
// Hands a function to a FunctionRing where only the newest one matters (the
// audio thread's MIDI map): a push the full ring refuses is kept and offered
// again on the next retry, and a newer function replaces a waiting older one,
// so the consumer ends up with the newest state and never a stale one after it.
//
// Threads: the ring's producer only (the processor sends under its MIDI-map
// mutex; the editor's timer retries through the processor each tick). Owns
// the waiting function; the ring is not owned.

#include "FunctionRing.h"

#include <optional>
#include <utility>

template <class T>
class NewestFunctionHandOver
{
public:
    using Function = typename FunctionRing<T>::Function;

    // True when the ring took it; otherwise it waits for retry.
    bool send(FunctionRing<T>& ring, Function function)
    {
        mWaiting.reset();
        if (ring.push(function))
            return true;
        mWaiting = std::move(function);
        return false;
    }

    // Pushes the waiting function again; true when nothing is left waiting.
    bool retry(FunctionRing<T>& ring)
    {
        if (mWaiting && ring.push(*mWaiting))
            mWaiting.reset();
        return !mWaiting;
    }

    bool isWaiting() const { return mWaiting.has_value(); }

private:
    std::optional<Function> mWaiting;
};
