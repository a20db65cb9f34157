// The built LV2 and VST3 editors in our host, as a user meets them in a DAW:
// opened into a host window, resized by the host, closed and opened again,
// several times, while an audio thread keeps running blocks through the same
// instance. The plug-in draws into X windows of its own, so what size it
// took and whether it drew are read from the display (ScreenProbe.h).
#include "BareXDisplay.h"
#include "HostAudioThread.h"
#include "HostTestEnvironment.h"
#include "MessageLoop.h"
#include "PluginHost.h"
#include "ScreenProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace
{
const auto* const environment = ::testing::AddGlobalTestEnvironment(new mrvhost::HostTestEnvironment(MRV_TEST_HOME));

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// The plug-in's drawing has gradients, text and controls; the host's own
// fill behind it is one colour.
constexpr int kDrawnColours = 32;

using mrvhost::Format;
using mrvhost::WindowExtent;

juce::File bundleFor(Format format)
{
    return juce::File(format == Format::lv2 ? MRV_LV2_BUNDLE : MRV_VST3_BUNDLE);
}

BareXDisplay& display()
{
    static BareXDisplay bare;
    return bare;
}

// The host's window around an editor it does not own; it follows the editor's size.
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow(juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow("host", juce::Colours::black, 0, true)
    {
        setUsingNativeTitleBar(true);
        setContentNonOwned(&editor, true);
        setTopLeftPosition(40, 40);
        setVisible(true);
    }
    ~HostWindow() override { clearContentComponent(); }

    unsigned long xWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? reinterpret_cast<unsigned long>(peer->getNativeHandle()) : 0;
    }
};

// Runs the host's message loop until the window shows the plug-in's drawing.
bool showsDrawing(const HostWindow& window)
{
    return mrvtest::dispatchUntil([&] { return mrvhost::distinctColoursShown(window.xWindow()) >= kDrawnColours; });
}

// Runs the host's message loop until the plug-in's window has `expected` size.
bool pluginWindowReaches(const HostWindow& window, WindowExtent expected)
{
    return mrvtest::dispatchUntil([&] {
        const WindowExtent shown = mrvhost::innermostWindow(window.xWindow());
        return shown.width == expected.width && shown.height == expected.height;
    });
}

struct FormatCase
{
    Format format;
    // VST3: the editor is not resizable, so the wrapper keeps the plug-in's
    // window at its own size whatever the host's window is. LV2: JUCE's
    // wrapper hands the host's size to the editor (ui:resize), resizable or not.
    bool pluginTakesHostSize;
    // JUCE 7.0.5's LV2 host embeds the plug-in's window in a window of its
    // own that it leaves at 1x1 on an X server without a window manager (and
    // after a reopen, at every size), so the drawing is only seen for VST3.
    bool drawingVisible;
};

void PrintTo(const FormatCase& formatCase, std::ostream* os)
{
    *os << mrvhost::formatName(formatCase.format);
}

class PluginEditorHost : public ::testing::TestWithParam<FormatCase>
{
protected:
    void SetUp() override
    {
        if (!display().available())
            GTEST_SKIP() << "no X display";
    }
};

TEST_P(PluginEditorHost, OpensResizesClosesAndReopensWhileAudioRuns)
{
    const FormatCase& param = GetParam();
    auto plugin = mrvhost::loadPlugin(param.format, bundleFor(param.format), kRate, kBlock);
    ASSERT_NE(plugin, nullptr);
    mrvtest::HostAudioThread audio(kRate, kBlock, [&](juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) {
        plugin->processBlock(block, midi);
    });

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(plugin->getActiveEditor(), editor.get());
        auto window = std::make_unique<HostWindow>(*editor);
        const auto opened = editor->getBounds();
        // The editor's nominal size: the advanced pane's state decides the width.
        ASSERT_TRUE(opened.getWidth() == 552 || opened.getWidth() == 722) << opened.toString();
        ASSERT_EQ(opened.getHeight(), 404);
        const WindowExtent nominal{opened.getWidth(), opened.getHeight()};
        EXPECT_TRUE(pluginWindowReaches(*window, nominal));
        if (param.drawingVisible)
            EXPECT_TRUE(showsDrawing(*window));
        EXPECT_TRUE(audio.waitForMoreBlocks(10));

        for (const float scale : {1.5f, 0.75f, 1.0f})
        {
            SCOPED_TRACE("scale " + std::to_string(scale));
            const WindowExtent asked{juce::roundToInt(scale * float(nominal.width)),
                                     juce::roundToInt(scale * float(nominal.height))};
            editor->setSize(asked.width, asked.height);
            EXPECT_TRUE(pluginWindowReaches(*window, param.pluginTakesHostSize ? asked : nominal));
            if (param.drawingVisible)
                EXPECT_TRUE(showsDrawing(*window));
            EXPECT_TRUE(audio.waitForMoreBlocks(10));
        }
        EXPECT_EQ(editor->getBounds(), opened);

        window.reset();
        editor.reset();
        mrvhost::dispatchPendingMessages();
        EXPECT_EQ(plugin->getActiveEditor(), nullptr);
        EXPECT_TRUE(audio.waitForMoreBlocks(10));
    }
    audio.stop();
    EXPECT_TRUE(audio.outputFinite());
    EXPECT_GT(audio.outputPeak(), 0.01f);
    EXPECT_EQ(plugin->getActiveEditor(), nullptr);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginEditorHost,
                         ::testing::Values(FormatCase{Format::lv2, true, false}, FormatCase{Format::vst3, false, true}),
                         [](const auto& info) { return std::string(mrvhost::formatName(info.param.format)); });
} // namespace
