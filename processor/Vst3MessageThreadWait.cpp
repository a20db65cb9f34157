// The VST3 module's message thread waits for work while no host run loop has
// taken over, instead of polling.
//
// The framework's plug-in message thread, which runs the module's messages
// until a host offers its run loop (an editor attached), takes one step of
// the event loop at a time and sleeps a millisecond whenever a step found
// nothing: about 900 wakeups a second for an instance at rest. The build
// points the VST3 wrapper's step at dispatchNextMessageOrWait below
// (processor/CMakeLists.txt). A step that finds nothing waits until one of
// the event loop's file descriptors has something to read (its message
// queue, which every posted message, async update and timer callback writes
// to; the X connection) or the thread is told to stop, and the loop then
// steps again at once. When the thread runs stays the framework's decision:
// it stops it as a host's run loop takes over and starts it again once that
// ends, and a stop wakes the wait here, so the stop returns at once.
//
// Threads: the framework's plug-in message thread only.
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdint>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace juce
{
// The framework's step of its Linux event loop: runs what is pending; with
// returnIfNoPendingMessages false it waits for something first.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);

// The step the VST3 wrapper's message thread takes in its place: true when
// the thread should step again at once, false when it should sleep first.
bool dispatchNextMessageOrWait(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// The longest wait without an event, as in the framework's own blocking
// loop: a descriptor another thread registers during a wait is watched from
// the next step on.
constexpr int kLongestWaitMs = 2000;

// Readable once the thread it watches is told to stop. Listens only while it
// exists, which is during one wait on that very thread, so it never outlives
// the thread's listener list nor misses a stop that comes before the wait.
class StopSignal final : private juce::Thread::Listener
{
public:
    explicit StopSignal(juce::Thread& thread) : mThread(thread), mFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        if (mFd >= 0)
            mThread.addListener(this);
    }

    ~StopSignal() override
    {
        if (mFd < 0)
            return;
        // Waits for a stop that is calling exitSignalSent right now.
        mThread.removeListener(this);
        ::close(mFd);
    }

    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    int fd() const { return mFd; }

private:
    // The stopping thread's call, from signalThreadShouldExit.
    void exitSignalSent() override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(mFd, &one, sizeof one);
    }

    juce::Thread& mThread;
    const int mFd;
};

// Waits until an event loop descriptor is readable or `thread` is told to
// stop; false when it could not wait (no descriptor left for its signal).
bool waitForEvent(juce::Thread& thread)
{
    const StopSignal stop(thread);
    if (stop.fd() < 0)
        return false;
    // After the listener is in place: a stop from here on makes its signal readable.
    if (thread.threadShouldExit())
        return true;
    std::vector<pollfd> watched;
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        watched.push_back({fd, POLLIN, 0});
    watched.push_back({stop.fd(), POLLIN, 0});
    ::poll(watched.data(), nfds_t(watched.size()), kLongestWaitMs);
    return true;
}
} // namespace

bool juce::dispatchNextMessageOrWait(bool returnIfNoPendingMessages)
{
    if (!returnIfNoPendingMessages)
        return dispatchNextMessageOnSystemQueue(false);
    if (dispatchNextMessageOnSystemQueue(true))
        return true;
    juce::Thread* const thread = juce::Thread::getCurrentThread();
    return thread != nullptr && waitForEvent(*thread);
}
