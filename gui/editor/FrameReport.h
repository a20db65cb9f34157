#pragma once
// A report of the frames the window presents, for benchmarks that drive the
// real window and want the moment an input's result reaches the screen. Off
// unless the environment names a file in MRV_FRAME_REPORT; then each render
// callback appends one line when it ends (the framework swaps the frame right
// after):
//   <CLOCK_MONOTONIC nanoseconds> <frame number> <stamp> settled=<0|1>
// The stamp says what the layer tree the frame drew showed when the timer
// handed it over ("preset=12 browser=2 reloads=3 dialog=0",
// KelAudioProcessorEditor::frameStamp);
// settled=1 when the frame needed no other.
//
// Threads: active on any thread; frameEnded on the render thread only. The
// editor owns the report; the file is closed with it.

#include <cstdint>
#include <string>

class FrameReport
{
public:
    // Opens the file the environment names, if any (appending).
    FrameReport();
    ~FrameReport();
    FrameReport(const FrameReport&) = delete;
    FrameReport& operator=(const FrameReport&) = delete;

    bool active() const { return mFile >= 0; }
    void frameEnded(const std::string& stamp, bool settled);

private:
    int mFile = -1;
    uint64_t mFrames = 0; // render thread
};
