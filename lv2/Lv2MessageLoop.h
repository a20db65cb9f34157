#pragma once
// JUCE's message loop for the plug-in's LV2 instances in one host process.
//
// While no editor is open, a thread of ours is JUCE's message thread: it runs
// the processor's asynchronous updates and never touches the X server (JUCE's
// own plug-in message thread opens an X connection as it starts, and without
// DISPLAY it tries ":0", so a headless render would talk to whatever X server
// is there). While editors are open, the host's UI thread is the message
// thread: the thread stops, and each editor's idle callback dispatches what
// is waiting.
//
// One per process, shared by every instance through juce::SharedResourcePointer,
// which each instance holds after its juce::ScopedJuceInitialiser_GUI.
// Threads: the constructor and destructor on the host thread that creates or
// destroys an instance; the editor calls on the host's UI thread.

#include <juce_events/juce_events.h>

#include <mutex>

class Lv2MessageLoop
{
public:
    Lv2MessageLoop();
    ~Lv2MessageLoop();

    Lv2MessageLoop(const Lv2MessageLoop&) = delete;
    Lv2MessageLoop& operator=(const Lv2MessageLoop&) = delete;

    // UI thread: an editor opens; the calling thread becomes the message thread.
    void editorOpened();
    // UI thread: an editor closed; with none left, the thread of ours takes over.
    void editorClosed();
    // UI thread, from an editor's idle callback: dispatches everything waiting.
    void dispatchPending();

private:
    class DispatchThread : public juce::Thread
    {
    public:
        DispatchThread();
        void run() override;
        juce::WaitableEvent mStarted;
    };

    void startThread();
    void stopThread();

    std::mutex mMutex; // guards mOpenEditors and the thread's starts and stops
    int mOpenEditors = 0;
    DispatchThread mThread;
};
