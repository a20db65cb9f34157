// Costs of the drawing document on the editor's paths: parsing it (once per
// process), building a pane's drawings (on a theme, language or hidden-set
// change) and repainting a pane image (each time the compositor re-renders
// the pane backgrounds), at 100 % and 200 %.

#include "KeDrawingData.h"
#include "KelLayoutComponent.h"

#include <benchmark/benchmark.h>

namespace
{
void parseEmbeddedDocument(benchmark::State& state)
{
    for (auto _ : state)
    {
        KeDrawingJSON document;
        benchmark::DoNotOptimize(document.document());
    }
}
BENCHMARK(parseEmbeddedDocument)->Unit(benchmark::kMillisecond);

void buildBasicPaneDrawings(benchmark::State& state)
{
    const auto data = KeDrawingData::getShared();
    const auto document = data->drawingJSON->document();
    for (auto _ : state)
    {
        auto background = data->makeDrawing(drawingEntry(*document, {"bg"}), "dark", {});
        auto labels = data->makeDrawing(drawingEntry(*document, {"clump-labels", "en"}), "dark", {});
        benchmark::DoNotOptimize(background.elements.data());
        benchmark::DoNotOptimize(labels.elements.data());
    }
}
BENCHMARK(buildBasicPaneDrawings)->Unit(benchmark::kMicrosecond);

// Repaints the basic pane through the framework, as the compositor does; the
// drawings are built in the first paint and reused after it.
void repaintBasicPane(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const float scale = float(state.range(0));
    KelLayoutComponent pane(0, 0, false);
    pane.setSize(552, 404);
    juce::Image image(juce::Image::ARGB, int(552 * scale), int(404 * scale), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        pane.paint(g);
    }
}
BENCHMARK(repaintBasicPane)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
} // namespace
