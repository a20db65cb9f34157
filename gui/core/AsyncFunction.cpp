#include "AsyncFunction.h"

#include "DroppedErrors.h"

namespace KelHelpers
{
AsyncFunction::AsyncFunction(std::function<void()> function) : mFunction(std::move(function)) {}

AsyncFunction::~AsyncFunction()
{
    stopTimer();
}

void AsyncFunction::timerCallback()
{
    // Stopped first, so that one start gives one call even if the function restarts it.
    stopTimer();
    if (!mFunction)
        return;
    // A JUCE timer callback must not let an exception escape into the message loop.
    try
    {
        mFunction();
    }
    catch (...)
    {
        DroppedErrors::recordCurrentException("timer callback");
    }
}
} // namespace KelHelpers
