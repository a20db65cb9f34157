// The compositor's share of the editor's 16 ms timer tick on the message
// thread: collecting the layer tree of an editor-sized component tree (two
// panes of plain groups holding 24 controls, a toolbar with buttons) and
// publishing it to the render thread.

#include "KelLayerBuffers.h"
#include "KelLayerNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
struct Skia : KelSkiaComponent
{
};

struct EditorTree
{
    EditorTree()
    {
        root.setBounds(0, 0, 960, 600);
        auto& toolbar = add<Skia>(root, {0, 0, 960, 44});
        for (int i = 0; i < 8; ++i)
            add<Skia>(toolbar, {8 + i * 60, 8, 52, 28});
        add<Skia>(root, {200, 60, 560, 220}); // display
        for (int pane = 0; pane < 2; ++pane)
        {
            auto& paneComponent = add<juce::Component>(root, {pane * 480, 290, 480, 300});
            for (int group = 0; group < 4; ++group)
            {
                auto& groupComponent = add<juce::Component>(paneComponent, {group * 120, 0, 120, 300});
                for (int control = 0; control < 3; ++control)
                {
                    auto& c = add<Skia>(groupComponent, {24, 10 + control * 95, 72, 72});
                    add<Skia>(c, {0, 60, 72, 12}); // the control's value text
                }
            }
        }
    }

    template <class T>
    juce::Component& add(juce::Component& parent, juce::Rectangle<int> bounds)
    {
        auto c = std::make_unique<T>();
        c->setBounds(bounds);
        parent.addAndMakeVisible(*c);
        owned.push_back(std::move(c));
        return *owned.back();
    }

    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> owned;
};

void tickCollectAndPublish(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorTree tree;
    KelLayerBuffers buffers;
    for (auto _ : state)
    {
        KelLayerSnapshot& snapshot = buffers.writerSnapshot();
        snapshot.nodes.clear();
        collectLayerNodes(snapshot.nodes, tree.root, {});
        buffers.publish();
        benchmark::DoNotOptimize(buffers.take());
    }
}
BENCHMARK(tickCollectAndPublish)->Unit(benchmark::kMicrosecond);
} // namespace
