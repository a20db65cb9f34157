#pragma once
// A host's audio thread for tests: runs blocks of a stereo signal (two
// sines, -12 dBFS each, the channels apart in phase) through a processor or
// a hosted plug-in, the way a device callback would, at about real time,
// from construction until stop() or destruction, and counts them.
// Built and stopped on the test's thread; the block function runs only on the
// audio thread and is given the block and an empty MIDI buffer (it must not
// allocate: the signal and buffers are made before the thread starts).

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace mrvtest
{
class HostAudioThread
{
public:
    using RunBlock = std::function<void(juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

    HostAudioThread(double sampleRate, int blockSize, RunBlock runBlock)
        : mSignal(makeSignal(sampleRate, 64 * blockSize)),
          mBlock(2, blockSize),
          mRunBlock(std::move(runBlock)),
          mPeriod(std::chrono::microseconds(int64_t(1.0e6 * blockSize / sampleRate))),
          mThread([this] { run(); })
    {
    }
    ~HostAudioThread() { stop(); }
    HostAudioThread(const HostAudioThread&) = delete;
    HostAudioThread& operator=(const HostAudioThread&) = delete;

    void stop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
    }

    int blocks() const { return mBlocks.load(); }
    // Every output sample so far was finite.
    bool outputFinite() const { return mFinite.load(); }
    // Largest output magnitude so far.
    float outputPeak() const { return mPeak.load(); }

    // Waits (without running the message loop) until `count` more blocks ran;
    // false after five seconds.
    bool waitForMoreBlocks(int count) const
    {
        const int target = blocks() + count;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (blocks() < target && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return blocks() >= target;
    }

private:
    static juce::AudioBuffer<float> makeSignal(double sampleRate, int numSamples)
    {
        juce::AudioBuffer<float> signal(2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
            {
                const double t = double(i) / sampleRate;
                const double phase = 0.5 * double(ch);
                signal.setSample(ch, i, float(0.25 * std::sin(2.0 * juce::MathConstants<double>::pi * 187.5 * t + phase)
                                              + 0.25 * std::sin(2.0 * juce::MathConstants<double>::pi * 3000.0 * t)));
            }
        return signal;
    }

    void run()
    {
        const int size = mBlock.getNumSamples();
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        for (int start = 0; !mStop.load(); start = (start + size) % mSignal.getNumSamples())
        {
            for (int ch = 0; ch < 2; ++ch)
                mBlock.copyFrom(ch, 0, mSignal, ch, start, size);
            midi.clear();
            mRunBlock(mBlock, midi);
            noteOutput();
            ++mBlocks;
            next += mPeriod;
            std::this_thread::sleep_until(next);
        }
    }

    void noteOutput()
    {
        float peak = mPeak.load();
        for (int ch = 0; ch < mBlock.getNumChannels(); ++ch)
            for (int i = 0; i < mBlock.getNumSamples(); ++i)
            {
                const float x = mBlock.getSample(ch, i);
                if (!std::isfinite(x))
                    mFinite = false;
                else
                    peak = std::max(peak, std::abs(x));
            }
        mPeak = peak;
    }

    const juce::AudioBuffer<float> mSignal;
    juce::AudioBuffer<float> mBlock;
    const RunBlock mRunBlock;
    const std::chrono::steady_clock::duration mPeriod;
    std::atomic<bool> mStop{false};
    std::atomic<int> mBlocks{0};
    std::atomic<bool> mFinite{true};
    std::atomic<float> mPeak{0.0f};
    std::thread mThread; // last: starts once everything above exists
};
} // namespace mrvtest
