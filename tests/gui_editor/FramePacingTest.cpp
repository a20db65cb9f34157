// The window presents a frame only when what it shows changes: a window left
// alone presents none, and a change from the host, a meter reading, a hover
// and a resize each bring the frames of their own movement and then none; a
// window nobody can see presents none at all.
// Counted from the window's own tally of presented frames (every render
// callback is swapped), with its timer running as in a host.
#include "EditorFixture.h"
#include "PeakLevels.h"
#include "ThreadActivity.h"

#include <ParameterConversions.h>
#include <ParameterIndex.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace ParameterIndex;
using namespace std::chrono_literals;

class PresentedFrames : public EditorFixture
{
protected:
    // A window on the desktop, drawn and settled.
    std::unique_ptr<KelAudioProcessorEditor> openSettledWindow()
    {
        auto editor = openEditor(true);
        EXPECT_TRUE(waitForFirstFrame(*editor));
        EXPECT_TRUE(settle(*editor)) << "the window never stopped presenting frames";
        return editor;
    }

    // Runs the message loop for a while; the frames presented meanwhile.
    static uint64_t framesDuring(KelAudioProcessorEditor& editor, std::chrono::milliseconds span)
    {
        const uint64_t before = editor.presentedFrames();
        const auto end = std::chrono::steady_clock::now() + span;
        mrvtest::dispatchUntil([&] { return std::chrono::steady_clock::now() >= end; });
        return editor.presentedFrames() - before;
    }

    // Runs the message loop until no frame came for 800 ms (at most 16 s);
    // whether that happened. Long enough that a loaded machine's late frame
    // does not count as stillness.
    static bool settle(KelAudioProcessorEditor& editor)
    {
        for (int i = 0; i < 20; ++i)
            if (framesDuring(editor, 800ms) == 0)
                return true;
        return false;
    }

    // The frames a change brings until the window is still again: waits up to
    // 5 s for its first frame, which a loaded machine may present late, then
    // for stillness.
    static uint64_t framesOf(KelAudioProcessorEditor& editor, const std::function<void()>& change)
    {
        const uint64_t before = editor.presentedFrames();
        change();
        const auto end = std::chrono::steady_clock::now() + 5s;
        mrvtest::dispatchUntil([&] {
            return editor.presentedFrames() > before || std::chrono::steady_clock::now() >= end;
        });
        EXPECT_TRUE(settle(editor)) << "the window never stopped presenting frames";
        return editor.presentedFrames() - before;
    }

    // A meter hub of the test's own, handed to the display as the processor
    // hands it its DSP's; null when the display never took it.
    std::shared_ptr<MeterMessaging> meterHubOfTheDisplay()
    {
        auto hub = std::make_shared<MeterMessaging>(6);
        KelAudioProcessor::AudioParamsForUI record;
        record.innerBlockSize = record.hostBlockSize = 256;
        record.innerSampleRate = record.hostSampleRate = 48000.0;
        record.numInputChannels = record.numOutputChannels = 2;
        record.inputLayout = record.outputLayout = 1;
        record.meterMessaging = hub;
        processor.mRenderParams.publish(record);
        return mrvtest::dispatchUntil([&] { return hub->isEnabled(); }) ? hub : nullptr;
    }

    static bool xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }
};

TEST_F(PresentedFrames, AWindowLeftAlonePresentsNoFrames)
{
    auto editor = openSettledWindow();
    const uint64_t asked = editor->requestedFrames();
    EXPECT_EQ(framesDuring(*editor, 1000ms), 0u);
    EXPECT_EQ(editor->requestedFrames(), asked) << "the timer asked for frames with nothing to show";
}

TEST_F(PresentedFrames, EachChangeBringsTheFramesOfItsMovementAndThenNone)
{
    const bool pointer = std::system("xdotool version >/dev/null 2>&1") == 0;
    auto editor = openSettledWindow();
    KelControl& treble = *editor->controls()[trebleGain];
    // Out of the window, so that no hover mixes in with another case.
    const auto pointerAway = [&] {
        if (pointer)
            ASSERT_TRUE(xdotool("mousemove 1270 1010"));
        ASSERT_TRUE(settle(*editor));
    };

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> change;
        // The frames of its longest movement at 1/60 s each, and one more,
        // since movements it starts through the message loop may begin a tick
        // later: the display's 100 ms value transition (six steps and one with
        // the exact values) and the slider's 100 ms glide; the 500 ms hover
        // fade; for a new size, the framework's frames for the new viewport
        // and ours for the new layout and the display redrawn at its scale.
        // Half as many again as margin for ticks a loaded machine runs late;
        // a window that kept presenting would not settle at all.
        uint64_t most;
    };
    const Case cases[] = {
        {"a host change", [] {}, [&] { processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, 6)); },
         12},
        {"a hover", [] {},
         [&] {
             if (pointer)
             {
                 const auto centre = treble.getScreenBounds().getCentre();
                 ASSERT_TRUE(xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y)));
             }
         },
         48},
        // From 125 % to 150 %, where the window-size buttons keep their states.
        {"a resize", [&] { editor->setWindowScale(125); }, [&] { editor->setWindowScale(150); }, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a hover" && !pointer)
            continue;
        c.prepare();
        pointerAway();
        const uint64_t frames = framesOf(*editor, c.change);
        EXPECT_GE(frames, 1u) << "the change was never shown";
        EXPECT_LE(frames, c.most);
        EXPECT_EQ(framesDuring(*editor, 500ms), 0u) << "frames after the change settled";
    }
}

// The audio side as the DSP is: the peaks of one output block into the meter
// hub every 5 ms, at a level the test sets, or sweeping up and down three
// times a second, so that the bar never rests.
class MeterFeed
{
public:
    explicit MeterFeed(std::shared_ptr<MeterMessaging> hub)
        : mHub(std::move(hub)), mThread([this] {
              std::vector<float> block(256);
              const float* channels[] = {block.data(), block.data()};
              SharedMeterTypes::PeakLevels peaks(2);
              const auto start = std::chrono::steady_clock::now();
              while (!mStop.load())
              {
                  const float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
                  const float sweep = 0.05f + 0.85f * std::abs(2.0f * (3.0f * seconds - std::floor(3.0f * seconds)) - 1.0f);
                  std::fill(block.begin(), block.end(), mSweeping.load() ? sweep : mLevel.load());
                  peaks.clear();
                  peaks.fold(channels, 2, unsigned(block.size()));
                  mHub->offerWith(MeterChannel<SharedMeterTypes::PeakLevels>{3, 0},
                                  [&peaks](SharedMeterTypes::PeakLevels& item) { item.copyFrom(peaks); });
                  std::this_thread::sleep_for(5ms);
              }
          })
    {
    }
    ~MeterFeed()
    {
        mStop = true;
        mThread.join();
    }
    void setLevel(float level) { mLevel = level; }
    void setSweeping(bool sweeping) { mSweeping = sweeping; }

private:
    std::shared_ptr<MeterMessaging> mHub;
    std::atomic<float> mLevel{0};
    std::atomic<bool> mSweeping{false};
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

TEST_F(PresentedFrames, TheMeterBringsFramesWhileItsBarMovesNotWhileBlocksArrive)
{
    auto editor = openSettledWindow();
    const auto hub = meterHubOfTheDisplay();
    ASSERT_TRUE(hub != nullptr) << "the display never took the hub";
    MeterFeed feed(hub);
    ASSERT_TRUE(settle(*editor));

    EXPECT_EQ(framesDuring(*editor, 500ms), 0u) << "silence, block after block";
    const uint64_t rise = framesOf(*editor, [&] { feed.setLevel(0.5f); });
    EXPECT_GE(rise, 1u);
    EXPECT_LE(rise, 6u) << "the 10 ms attack to -6 dB is there within four frames";
    EXPECT_EQ(framesDuring(*editor, 500ms), 0u) << "a steady level, block after block";
    const uint64_t fall = framesOf(*editor, [&] { feed.setLevel(0); });
    EXPECT_GE(fall, 1u);
    // The 250 ms release empties the 51-pixel bar in some 53 ticks and takes
    // a pixel off in only about 20 of them.
    EXPECT_LE(fall, 35u) << "frames of the fall-back that move no pixel";
    EXPECT_EQ(framesDuring(*editor, 500ms), 0u) << "silence again";
}

// A window nobody can see presents no frame while the meter moves and the
// host changes a parameter, and its render thread does not wake; seen again,
// it shows at once. The editor sits in a host's window, as a plug-in's does:
// the host hides that window (as Ardour does with a closed VST3 editor), a
// window manager unmaps the editor's own as it minimises a window, or another
// window covers it whole.
TEST_F(PresentedFrames, AWindowNobodyCanSeePresentsNothingAndShowsAgainAtOnce)
{
    const unsigned long host = display().showWindow(20, 20, 900, 560, false);
    ASSERT_NE(host, 0u);
    auto editor = std::make_unique<KelAudioProcessorEditor>(processor);
    editor->addToDesktop(0, reinterpret_cast<void*>(host));
    editor->setVisible(true);
    ASSERT_TRUE(waitForFirstFrame(*editor));
    const auto hub = meterHubOfTheDisplay();
    ASSERT_TRUE(hub != nullptr) << "the display never took the hub";
    MeterFeed feed(hub);
    feed.setSweeping(true);
    const auto own = reinterpret_cast<unsigned long>(editor->getPeer()->getNativeHandle());
    unsigned long cover = 0;
    bool loud = false;
    const auto hostChange = [&] {
        loud = !loud;
        processor.mParameters[bassGain]->setValueNotifyingHost(plainToNormalised(bassGain, loud ? 9.0f : -9.0f));
    };

    struct Case
    {
        const char* name;
        std::function<void()> hide, show;
    };
    const Case cases[] = {
        {"the host hides its window", [&] { display().setMapped(host, false); }, [&] { display().setMapped(host, true); }},
        {"minimised", [&] { display().setMapped(own, false); }, [&] { display().setMapped(own, true); }},
        {"covered whole", [&] { cover = display().showWindow(0, 0, 1280, 1024, true); },
         [&] { display().destroyWindow(cover); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_GT(framesDuring(*editor, 500ms), 0u) << "a moving meter shows while seen";
        c.hide();
        // A frame already asked for may still come.
        framesDuring(*editor, 200ms);
        const uint64_t asked = editor->requestedFrames();
        const auto switches = mrvtest::contextSwitchesOf("OpenGL Renderer");
        ASSERT_TRUE(switches.has_value()) << "no render thread found";
        const auto before = editor->presentedFrames();
        for (int i = 0; i < 4; ++i)
        {
            hostChange();
            framesDuring(*editor, 300ms);
        }
        EXPECT_EQ(editor->presentedFrames(), before);
        EXPECT_EQ(editor->requestedFrames(), asked);
        EXPECT_EQ(mrvtest::contextSwitchesOf("OpenGL Renderer"), switches) << "the render thread woke";

        const uint64_t hidden = editor->presentedFrames();
        c.show();
        EXPECT_TRUE(mrvtest::dispatchUntil([&] { return editor->presentedFrames() > hidden; }))
            << "no frame once seen again";
    }
    editor.reset();
    display().destroyWindow(host);
}
} // namespace
