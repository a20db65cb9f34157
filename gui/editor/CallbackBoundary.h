#pragma once
// Runs the body of a framework or render callback so that no exception leaves
// it: the host or the framework called us, and an exception unwinding into
// their frames ends the process. What threw loses the rest of its tick,
// frame or event; the window goes on with the next one. Any thread.

#include "DroppedErrors.h"

#include <exception>

template <class Body>
void runAtCallbackBoundary(Body&& body) noexcept
{
    try
    {
        body();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("window callback");
        // Counted for the diagnostics report; the next tick or frame starts afresh.
    }
}
