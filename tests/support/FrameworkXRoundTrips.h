#pragma once
// A thread that makes a round trip on the framework's own X connection every
// 2 ms, as the OpenGL render thread does when it presents frames: each reply
// read also takes the events the server sent meanwhile off the connection,
// out of the message loop's sight, and the connection stays quiet in between.
// Through Xlib the events land in Xlib's queue; through XCB (Mesa's GLX asks
// the server that way) they land in XCB's, which Xlib has not seen yet.
// Starts on construction, stops on destruction.
// Made and destroyed on the message thread while the framework's display is
// open. Xlib stays out of this header: its macros clash with the test
// framework's names.

#include <atomic>
#include <thread>

class FrameworkXRoundTrips
{
public:
    enum class Through
    {
        xlib,
        xcb
    };

    explicit FrameworkXRoundTrips(Through through = Through::xlib);
    ~FrameworkXRoundTrips();
    FrameworkXRoundTrips(const FrameworkXRoundTrips&) = delete;
    FrameworkXRoundTrips& operator=(const FrameworkXRoundTrips&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::thread mThread; // last: joined before the flag goes
};
