// Costs of the look and feel on the paths that run most: a painter's colour
// lookup (every paint of every component), measuring a menu item (cached and
// shaped afresh), drawing one menu item and one tooltip through the raster
// bridge at 100 % and 200 %.

#include "KelComponent.h"
#include "KelLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
struct Fixture
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::shared_ptr<KelLookAndFeelWrapper> wrapper = KelLookAndFeelWrapper::getInstance();
    KelLookAndFeel& lookAndFeel = wrapper->mLookAndFeel;
};

void scaffoldColourLookup(benchmark::State& state)
{
    Fixture f;
    juce::KelComponent component;
    component.scaffold->setColour(ownColourId(5), 0xff102030);
    int i = 0;
    for (auto _ : state)
    {
        const int id = (i++ & 1) != 0 ? ownColourId(5) : juce::PopupMenu::textColourId;
        benchmark::DoNotOptimize(component.scaffold->findColour(id));
    }
}
BENCHMARK(scaffoldColourLookup);

void measureMenuItemCached(benchmark::State& state)
{
    Fixture f;
    int w = 0, h = 0;
    for (auto _ : state)
    {
        f.lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Preferences", false, 0, w, h, {});
        benchmark::DoNotOptimize(w + h);
    }
}
BENCHMARK(measureMenuItemCached)->Unit(benchmark::kMicrosecond);

// Every text new: the cost of shaping one menu text.
void measureMenuItemShaped(benchmark::State& state)
{
    Fixture f;
    int w = 0, h = 0, n = 0;
    for (auto _ : state)
    {
        f.lookAndFeel.getIdealPopupMenuItemSizeWithOptions("Window Size " + std::to_string(n++), false, 0, w, h, {});
        benchmark::DoNotOptimize(w + h);
    }
}
BENCHMARK(measureMenuItemShaped)->Unit(benchmark::kMicrosecond);

void drawMenuItem(benchmark::State& state)
{
    Fixture f;
    const float scale = float(state.range(0)) / 100.0f;
    juce::Image image(juce::Image::ARGB, int(200 * scale), int(22 * scale), true, juce::SoftwareImageType());
    juce::PopupMenu::Item item("MIDI Learn");
    item.itemID = 2;
    item.isTicked = true;
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        f.lookAndFeel.drawPopupMenuItemWithOptions(g, {0, 0, 200, 22}, true, item, {});
    }
}
BENCHMARK(drawMenuItem)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void drawTooltip(benchmark::State& state)
{
    Fixture f;
    const float scale = float(state.range(0)) / 100.0f;
    juce::Image image(juce::Image::ARGB, int(300 * scale), int(20 * scale), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        f.lookAndFeel.drawTooltip(g, "Low Cut: 24 dB/oct", 300, 20);
    }
}
BENCHMARK(drawTooltip)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);
} // namespace
