// The preset browser's costs on the message thread and the render thread.
//
// Over the product's factory file and a user file of 200 presets in 10
// sections, all sections open: building the whole list (done after every
// store reload), laying it out again at the same width (after every toggle
// and preset change, with the rows' text cached), and opening and closing a
// section.
//
// Over a user file of 2,000 and of 20,000 presets in one section (as the
// product's writer writes them, every third with a note) beside the factory
// file, the browser in an editor-sized parent at 100 %: opening it (as the
// window's panel, built hidden with the window: both files read again, the
// list built, laid out and scrolled to the current preset, the layer tree
// collected and the first frame rendered and composited) and
// stepping to the next preset with the down key (the preset applied as one
// undo step, the list following it, one timer tick and one frame); and a
// tick and frame of the open browser when nothing changed. GL runs on
// Mesa llvmpipe under Xvfb; each frame is finished with glFinish outside the
// timing, as in the compositor's benchmark.
#include "KelPresetComponent.h"
#include "KelPresetView.h"
#include "OffscreenGL.h"
#include "PresetLibraryFiles.h"
#include "PresetTestSupport.h"

#include <KelLayerCompositor.h>
#include <KelLookAndFeel.h>
#include <PresetFileFormat.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace juce::gl;

namespace
{
std::string largeUserFile()
{
    std::string text = R"({"PW3X": {"sections": [)";
    for (int s = 0; s < 10; ++s)
    {
        text += std::string(s ? "," : "") + R"({"section": "Section )" + std::to_string(s) + R"(", "presets": [)";
        for (int p = 0; p < 20; ++p)
        {
            const std::string id = std::to_string(s * 20 + p);
            text += std::string(p ? "," : "") + R"({"name": "Preset )" + id + R"(", "uuid": "u-)" + id +
                    R"(", "note": "a short note", "values": {"5": 1}})";
        }
        text += "]}";
    }
    return text + "]}}";
}

struct BrowserSetUp
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
    presettest::TempFolder folder;
    presettest::FakeHost host;
    std::shared_ptr<KelPresetController> store;

    BrowserSetUp()
    {
        const auto user = folder.root.getChildFile("MrvUserPresets.json");
        presettest::writeFile(user, largeUserFile());
        store = std::make_shared<KelPresetController>(&host, PresetPaths{user, juce::File(MRV_FACTORY_PRESETS)});
        store->init();
        for (auto& section : store->sections)
            section.expanded = true;
    }
};

void BM_BuildAndLayOutList(benchmark::State& state)
{
    BrowserSetUp setUp;
    for (auto _ : state)
    {
        KelPresetComponent list(setUp.store);
        list.layoutSections(490);
        benchmark::DoNotOptimize(list.getHeight());
    }
    state.counters["rows"] = double(setUp.store->presets.size());
}
BENCHMARK(BM_BuildAndLayOutList)->Unit(benchmark::kMillisecond);

void BM_RelayoutSameWidth(benchmark::State& state)
{
    BrowserSetUp setUp;
    KelPresetComponent list(setUp.store);
    list.layoutSections(490);
    for (auto _ : state)
    {
        list.layoutSections(490);
        benchmark::DoNotOptimize(list.getHeight());
    }
}
BENCHMARK(BM_RelayoutSameWidth)->Unit(benchmark::kMicrosecond);

void BM_CloseAndOpenSection(benchmark::State& state)
{
    BrowserSetUp setUp;
    KelPresetComponent list(setUp.store);
    list.layoutSections(490);
    auto& header = *list.headers().front();
    for (auto _ : state)
    {
        header.toggleOpen();
        header.toggleOpen();
    }
}
BENCHMARK(BM_CloseAndOpenSection)->Unit(benchmark::kMicrosecond);

// The browser as the editor holds it, over a store of count user presets,
// with a GL context for its frames.
struct LargeBrowser
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    std::shared_ptr<KelLookAndFeelWrapper> lookAndFeel = KelLookAndFeelWrapper::getInstance();
    presettest::TempFolder folder;
    presettest::FakeHost host;
    KelUndoManager undo;
    std::shared_ptr<KelPresetController> store;
    std::unique_ptr<presettest::LoadRecorder> recorder;
    juce::Component editor;
    std::unique_ptr<KelPresetView> view;
    mrvtest::OffscreenGL gl{552, 404};
    KelGPUContext context;

    LargeBrowser(int count, int perSection)
    {
        const auto user = folder.root.getChildFile("MrvUserPresets.json");
        presettest::writeFile(user, userPresetLibrary(count, perSection));
        store = std::make_shared<KelPresetController>(&host, PresetPaths{user, juce::File(MRV_FACTORY_PRESETS)});
        store->currentPresetChanged.connect(&presettest::FakeHost::recordLastPreset, &host);
        recorder = std::make_unique<presettest::LoadRecorder>(host, *store, undo);
        store->init();
        host.recordLastPreset(store->presets.front().uuid); // the first user preset is current
        for (auto& section : store->sections)
            section.expanded = true;
        editor.setBounds(0, 0, 552, 404);
        context.renderScale = 1.0f;
    }

    ~LargeBrowser()
    {
        if (gl.failure().empty())
            context.releaseGLObjects();
        view.reset();
        recorder.reset();
        store.reset();
    }

    // The panel as the editor builds it with its window: hidden until opened.
    void build()
    {
        view = std::make_unique<KelPresetView>(store);
        view->setBounds(0, 0, 490, 352);
        editor.addChildComponent(*view);
    }

    // What opening the browser does: the panel reloads the store, rebuilds
    // its list on the message loop, and the next tick and frame show it.
    void open()
    {
        view->setVisible(true);
        view->handleAsyncUpdate();
        tickAndFrame();
    }

    // One timer tick (the layers refreshed and collected) and the frame that shows them.
    void tickAndFrame()
    {
        view->refresh(true);
        KelLayerSnapshot snapshot;
        collectLayerNodes(snapshot.nodes, editor, {});
        compositeLayerFrame(context, &snapshot, 552, 404);
    }

    void finishFrame()
    {
        glFinish();
    }
};

// Builds the browser of the run's arguments (presets, presets per section);
// false, with the run skipped, where there is no GL context.
bool buildForRun(LargeBrowser& browser, benchmark::State& state)
{
    if (!browser.gl.failure().empty())
    {
        state.SkipWithError(browser.gl.failure().c_str());
        return false;
    }
    browser.build();
    return true;
}

// The same, opened with its first frame drawn.
bool openForRun(LargeBrowser& browser, benchmark::State& state)
{
    if (!buildForRun(browser, state))
        return false;
    browser.open();
    browser.finishFrame();
    return true;
}

void BM_OpenLargeBrowser(benchmark::State& state)
{
    LargeBrowser browser(int(state.range(0)), int(state.range(1)));
    if (!buildForRun(browser, state))
        return;
    for (auto _ : state)
    {
        browser.open();
        state.PauseTiming();
        browser.finishFrame();
        browser.view->setVisible(false);
        state.ResumeTiming();
    }
    state.counters["presets"] = double(browser.store->presets.size());
}
// A timer tick and a frame of the open browser when nothing changed.
void BM_IdleTickLargeBrowser(benchmark::State& state)
{
    LargeBrowser browser(int(state.range(0)), int(state.range(1)));
    if (!openForRun(browser, state))
        return;
    for (auto _ : state)
    {
        browser.tickAndFrame();
        state.PauseTiming();
        browser.finishFrame();
        state.ResumeTiming();
    }
}

// Arguments: presets, presets per section (all sections open).
BENCHMARK(BM_IdleTickLargeBrowser)
    ->Args({2000, 2000})->Args({20000, 20000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLargeBrowser)
    ->Args({2000, 2000})->Args({2000, 100})->Args({20000, 20000})->Args({20000, 100})
    ->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StepLargeBrowser(benchmark::State& state)
{
    LargeBrowser browser(int(state.range(0)), int(state.range(1)));
    if (!openForRun(browser, state))
        return;
    const juce::KeyPress down(juce::KeyPress::downKey);
    for (auto _ : state)
    {
        // Down through the user presets; back to the first at their end.
        if (browser.store->currentIndex + 1 >= unsigned(state.range(0)))
        {
            state.PauseTiming();
            browser.store->loadPreset(0, true, true);
            browser.tickAndFrame();
            browser.finishFrame();
            state.ResumeTiming();
        }
        browser.view->list()->keyPressed(down);
        browser.tickAndFrame();
        state.PauseTiming();
        browser.finishFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StepLargeBrowser)
    ->Args({2000, 2000})->Args({2000, 100})->Args({20000, 20000})->Args({20000, 100})
    ->Unit(benchmark::kMillisecond);
} // namespace
