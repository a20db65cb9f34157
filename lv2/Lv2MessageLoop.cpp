#include "Lv2MessageLoop.h"
#include "Lv2XConnection.h"

namespace juce
{
// JUCE's Linux message loop: dispatches the next message or file-descriptor
// callback; with returnIfNoPendingMessages false it waits for one.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

Lv2MessageLoop::DispatchThread::DispatchThread() : juce::Thread("Plinthwave LV2 messages") {}

void Lv2MessageLoop::DispatchThread::run()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    mStarted.signal();
    while (!threadShouldExit())
        juce::dispatchNextMessageOnSystemQueue(false);
}

Lv2MessageLoop::Lv2MessageLoop() { startThread(); }

Lv2MessageLoop::~Lv2MessageLoop()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    stopThread();
}

void Lv2MessageLoop::startThread()
{
    mThread.mStarted.reset();
    mThread.startThread();
    mThread.mStarted.wait(10000);
}

void Lv2MessageLoop::stopThread()
{
    if (!mThread.isThreadRunning())
        return;
    mThread.signalThreadShouldExit();
    // The loop waits for a message: one that does nothing wakes it.
    juce::MessageManager::callAsync([] {});
    mThread.stopThread(-1);
}

void Lv2MessageLoop::editorOpened()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mOpenEditors++ == 0)
        stopThread();
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

void Lv2MessageLoop::editorClosed()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    if (mOpenEditors > 0 && --mOpenEditors == 0)
        startThread();
}

void Lv2MessageLoop::dispatchPending()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    // Once the X connection is lost, nothing more runs: any message may reach
    // Xlib (the editor's timer asks whether its window is showing), and Xlib
    // on a dead connection crashes the host.
    while (!xConnectionLost() && juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
}
