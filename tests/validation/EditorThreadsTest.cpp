// The processor with its editor open, as a host runs them: blocks on an audio
// thread, parameters moved and the state saved on the message thread, which
// also runs the editor's timer, and the editor's render thread compositing;
// the window is closed and opened again while the audio runs. The host's
// transport plays and stops and its tempo moves, so every block queues the
// tempo and position for the window. In the plain build every block runs
// under the real-time sanitizer; the thread-sanitizer build checks what the
// three threads share.
#include "BareXDisplay.h"
#include "HostAudioThread.h"
#include "KelAudioProcessor.h"
#include "KelAudioProcessorEditor.h"
#include "MessageLoop.h"
#include "ParameterIndex.h"
#include "RealtimeSanitizer.h"
#include "TemporaryPreferenceFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <random>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
using namespace ParameterIndex;

// A host's transport read once per block on the audio thread: it moves on a
// little each block, plays and stops every 100 blocks and changes tempo every 150.
struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        const int block = blocks.fetch_add(1, std::memory_order_relaxed);
        PositionInfo info;
        info.setIsPlaying(block / 100 % 2 == 0);
        info.setBpm(block / 150 % 2 == 0 ? 120.0 : 96.0);
        info.setPpqPosition(block * 0.01);
        info.setTimeInSeconds(block * double(kBlock) / kRate);
        return info;
    }
    mutable std::atomic<int> blocks{0};
};

class EditorThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!display().available())
            GTEST_SKIP() << "no X display";
        processor.setRateAndBufferSizeDetails(kRate, kBlock);
        processor.prepareToPlay(kRate, kBlock);
        processor.setPlayHead(&playHead);
    }
    void TearDown() override { processor.setPlayHead(nullptr); }

    // Opened on the desktop, as a host shows it; null when it never drew.
    std::unique_ptr<KelAudioProcessorEditor> openRenderingEditor()
    {
        auto editor = std::make_unique<KelAudioProcessorEditor>(processor);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible(true);
        const bool drew = mrvtest::dispatchUntil([&] {
            editor->glContext().triggerRepaint();
            return editor->renderState() == KelAudioProcessorEditor::rendering;
        });
        return drew ? std::move(editor) : nullptr;
    }

    // Moves parameters from the message thread for `duration` and until the
    // audio thread has run `blocks` more blocks (a loaded machine may give it
    // fewer in that time; at most 30 s), saving and restoring the state now
    // and then, with the message loop (the editor's timer) running between
    // the moves.
    void moveParameters(std::chrono::milliseconds duration, KelAudioProcessorEditor& editor,
                        const mrvtest::HostAudioThread& audio, int blocks)
    {
        std::uniform_int_distribution<int> index(0, numParameters - 1);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        const auto start = std::chrono::steady_clock::now();
        const int firstBlock = audio.blocks();
        const auto goOn = [&] {
            const auto now = std::chrono::steady_clock::now();
            return now < start + duration
                   || (audio.blocks() - firstBlock <= blocks && now < start + std::chrono::seconds(30));
        };
        for (int turn = 0; goOn(); ++turn)
        {
            if (const int i = index(random); i != hqMode)
            {
                auto* parameter = processor.mParameters[size_t(i)];
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost(value(random));
                parameter->endChangeGesture();
            }
            if (turn % 20 == 0)
            {
                juce::MemoryBlock state;
                processor.getStateInformation(state);
                processor.setStateInformation(state.getData(), int(state.getSize()));
            }
            editor.glContext().triggerRepaint();
            mrvtest::dispatchUntil([deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(5)] {
                return std::chrono::steady_clock::now() >= deadline;
            });
        }
    }

    static BareXDisplay& display()
    {
        static BareXDisplay bare;
        return bare;
    }

    TemporaryPreferenceFolder preferenceFolder;
    juce::ScopedJuceInitialiser_GUI juce;
    MovingPlayHead playHead;
    KelAudioProcessor processor;
    std::mt19937 random{11};
};

TEST_F(EditorThreads, AudioStaysCleanWhileTheEditorRendersClosesAndReopens)
{
    mrvtest::HostAudioThread audio(kRate, kBlock, [this](juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) {
        mrvtest::RealtimeScope realtime;
        processor.processBlock(block, midi);
    });

    for (int window = 0; window < 2; ++window)
    {
        SCOPED_TRACE("window " + std::to_string(window));
        auto editor = openRenderingEditor();
        ASSERT_NE(editor, nullptr);
        const int before = audio.blocks();
        moveParameters(std::chrono::milliseconds(1500), *editor, audio, 50);
        EXPECT_GT(audio.blocks() - before, 50);
        const double tempo = editor->hostTempo().current;
        EXPECT_TRUE(tempo == 120.0 || tempo == 96.0) << "the window hears the host's tempo: " << tempo;
        EXPECT_EQ(editor->renderState(), KelAudioProcessorEditor::rendering);
        editor.reset();
        mrvtest::dispatchPendingMessages();
        EXPECT_TRUE(audio.waitForMoreBlocks(10));
    }
    audio.stop();
    EXPECT_TRUE(audio.outputFinite());
    EXPECT_GT(audio.outputPeak(), 0.01f);
}
} // namespace
