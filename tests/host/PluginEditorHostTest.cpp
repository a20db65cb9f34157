// The built LV2 and VST3 editors in our host, as a user meets them in a DAW:
// opened into a host window, resized by the host, closed and opened again,
// several times, while an audio thread keeps running blocks through the same
// instance; and hidden by the host, when it draws nothing. The plug-in draws
// into X windows of its own, so what size it took, whether it drew and
// whether its drawing scaled to fill a size the host gave are read from the
// display (ScreenProbe.h). With MRV_SCREENSHOT_DIR set,
// the LV2 editor after each host resize is saved there.
#include "BareXDisplay.h"
#include "HostAudioThread.h"
#include "HostTestEnvironment.h"
#include "MessageLoop.h"
#include "PluginHost.h"
#include "ScreenProbe.h"
#include "ThreadActivity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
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
bool showsDrawing(const HostWindow& window, bool uncover)
{
    return mrvtest::dispatchUntil([&] {
        if (uncover)
            mrvhost::uncoverInnermost(window.xWindow());
        return mrvhost::distinctColoursShown(window.xWindow()) >= kDrawnColours;
    });
}

// Runs the host's message loop until the plug-in's window has `expected` size.
bool pluginWindowReaches(const HostWindow& window, WindowExtent expected)
{
    return mrvtest::dispatchUntil([&] {
        const WindowExtent shown = mrvhost::innermostWindow(window.xWindow());
        return shown.width == expected.width && shown.height == expected.height;
    });
}

// How far what is shown differs from the nominal picture drawn `zoom` times
// its size from the top-left corner: the mean difference of the colour
// channels where that drawing would be, sampled every second pixel.
double differenceFromNominal(const mrvhost::ScreenImage& shown, const mrvhost::ScreenImage& nominal, float zoom)
{
    double sum = 0.0;
    long samples = 0;
    for (int y = 0; y < shown.height; y += 2)
        for (int x = 0; x < shown.width; x += 2)
        {
            const int nominalX = int(float(x) / zoom), nominalY = int(float(y) / zoom);
            if (nominalX >= nominal.width || nominalY >= nominal.height)
                continue;
            const std::uint32_t a = shown.at(x, y), b = nominal.at(nominalX, nominalY);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((a >> shift) & 0xffu) - int((b >> shift) & 0xffu));
            samples += 3;
        }
    return samples > 0 ? sum / double(samples) : 0.0;
}

// With MRV_SCREENSHOT_DIR set, what the host's window shows is saved there as `name`.png.
void saveScreenshot(const mrvhost::ScreenImage& shown, const std::string& name)
{
    const char* folder = std::getenv("MRV_SCREENSHOT_DIR");
    if (folder == nullptr || *folder == 0 || shown.width <= 0 || shown.height <= 0)
        return;
    juce::Image image(juce::Image::RGB, shown.width, shown.height, false);
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            image.setPixelAt(x, y, juce::Colour(0xff000000u | shown.at(x, y)));
    const juce::File file = juce::File(folder).getChildFile(name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, stream);
}

// Runs the host's message loop until the plug-in's drawing fills the host's
// window at `zoom` times the nominal picture: it looks like that picture
// scaled, not like it at its own size (which leaves a margin or cuts it off).
// The last picture is saved as `name` (saveScreenshot).
bool drawingFills(const HostWindow& window, const mrvhost::ScreenImage& nominal, float zoom, const std::string& name)
{
    mrvhost::ScreenImage shown;
    const bool fills = mrvtest::dispatchUntil([&] {
        mrvhost::uncoverInnermost(window.xWindow());
        shown = mrvhost::screenImage(window.xWindow());
        return differenceFromNominal(shown, nominal, zoom) < 0.5 * differenceFromNominal(shown, nominal, 1.0f);
    });
    saveScreenshot(shown, name);
    return fills;
}

struct FormatCase
{
    Format format;
    // VST3: the editor is not resizable, so the wrapper keeps the plug-in's
    // window at its own size whatever the host's window is. LV2: JUCE's
    // wrapper hands the host's size to the editor (ui:resize), resizable or
    // not, and the editor's drawing must fill it.
    bool pluginTakesHostSize;
    // JUCE 7.0.5's LV2 host embeds the plug-in's window in a window of its
    // own that it leaves at 1x1 on an X server without a window manager (and
    // after a reopen, at every size); the test uncovers it as a window
    // manager would, to see the drawing.
    bool embeddingNeedsUncovering;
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
        EXPECT_TRUE(showsDrawing(*window, param.embeddingNeedsUncovering));
        const mrvhost::ScreenImage nominalImage = mrvhost::screenImage(window->xWindow());
        EXPECT_TRUE(audio.waitForMoreBlocks(10));

        for (const float scale : {1.5f, 0.75f, 1.0f})
        {
            SCOPED_TRACE("scale " + std::to_string(scale));
            const WindowExtent asked{juce::roundToInt(scale * float(nominal.width)),
                                     juce::roundToInt(scale * float(nominal.height))};
            editor->setSize(asked.width, asked.height);
            EXPECT_TRUE(pluginWindowReaches(*window, param.pluginTakesHostSize ? asked : nominal));
            EXPECT_TRUE(showsDrawing(*window, param.embeddingNeedsUncovering));
            if (param.pluginTakesHostSize && scale != 1.0f)
            {
                EXPECT_TRUE(drawingFills(*window, nominalImage, scale,
                                         std::string("host-editor-") + mrvhost::formatName(param.format) + "-cycle"
                                             + std::to_string(cycle) + "-" + std::to_string(asked.width) + "x"
                                             + std::to_string(asked.height)));
            }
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

// A host that hides the editor's window instead of closing it (as Ardour
// does with a VST3 editor) gets no more drawing from it while audio runs and
// the host moves a control: the plug-in's render thread does not wake at all.
// Shown again, the editor draws at once.
TEST_P(PluginEditorHost, AHiddenEditorDrawsNothingUntilShownAgain)
{
    const FormatCase& param = GetParam();
    auto plugin = mrvhost::loadPlugin(param.format, bundleFor(param.format), kRate, kBlock);
    ASSERT_NE(plugin, nullptr);
    mrvtest::HostAudioThread audio(kRate, kBlock, [&](juce::AudioBuffer<float>& block, juce::MidiBuffer& midi) {
        plugin->processBlock(block, midi);
    });
    juce::AudioProcessorParameter* bassGain = nullptr;
    for (juce::AudioProcessorParameter* parameter : plugin->getParameters())
        if (parameter->getName(64) == "Bass Gain")
            bassGain = parameter;
    ASSERT_NE(bassGain, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    auto window = std::make_unique<HostWindow>(*editor);
    ASSERT_TRUE(showsDrawing(*window, param.embeddingNeedsUncovering));

    // The host moves Bass Gain back and forth for a while, its message loop running.
    const auto automate = [&](int moves) {
        for (int i = 0; i < moves; ++i)
        {
            bassGain->setValueNotifyingHost(i % 2 == 0 ? 0.8f : 0.2f);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            mrvtest::dispatchUntil([&] { return std::chrono::steady_clock::now() >= end; });
        }
    };
    const auto renderThread = [] { return mrvtest::contextSwitchesOf("OpenGL Renderer"); };
    const auto shown = renderThread();
    ASSERT_TRUE(shown.has_value()) << "no render thread found";
    automate(4);
    EXPECT_GT(renderThread(), shown) << "the editor draws while shown";

    // The framework sends its unmap when its X connection next flushes; a
    // query with a reply flushes it, as a host toolkit's loop would.
    window->setVisible(false);
    ASSERT_TRUE(mrvtest::dispatchUntil([&] {
        juce::Desktop::getMousePosition();
        return !mrvhost::isViewable(window->xWindow());
    })) << "the host's window never went";
    automate(1); // a frame already asked for may still come
    const auto hidden = renderThread();
    automate(6);
    EXPECT_TRUE(audio.waitForMoreBlocks(10));
    EXPECT_EQ(renderThread(), hidden) << "the render thread woke behind a hidden window";

    window->setVisible(true);
    EXPECT_TRUE(showsDrawing(*window, param.embeddingNeedsUncovering));
    EXPECT_TRUE(mrvtest::dispatchUntil([&] { return renderThread() > hidden; })) << "no drawing once shown again";

    window.reset();
    editor.reset();
    mrvhost::dispatchPendingMessages();
    audio.stop();
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginEditorHost,
                         ::testing::Values(FormatCase{Format::lv2, true, true}, FormatCase{Format::vst3, false, false}),
                         [](const auto& info) { return std::string(mrvhost::formatName(info.param.format)); });
} // namespace
