// CPU time of the render thread's layer work per frame (updating the layer
// tree, repainting and uploading what changed, issuing the quads) for an
// editor-sized scene of 32 layers at 100 % and 200 %: when nothing changed,
// when one control changed and when every layer repaints. GL executes on Mesa
// llvmpipe here; the frame is finished with glFinish outside the timing, and
// the CPU column is the render thread's own time (llvmpipe rasterises on
// threads of its own), as the render thread would spend with a hardware GPU.

#include "KelLayerCompositor.h"
#include "OffscreenGL.h"

#include "core/SkCanvas.h"
#include "core/SkPaint.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace juce::gl;

namespace
{
constexpr int editorWidth = 960;
constexpr int editorHeight = 600;

// A control's picture: a body, a value arc's stand-in and a pointer.
struct ControlPainter : KelSkiaComponent::PainterBase
{
    void paint(SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(0xFF30343A);
        canvas->drawRect(SkRect::MakeXYWH(2, 2, 68, 68), paint);
        paint.setColor(0xFFE0A030);
        canvas->drawCircle(36, 36, 24, paint);
        paint.setColor(0xFF202020);
        canvas->drawCircle(36, 36, 18, paint);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(2);
        paint.setColor(0xFFFFFFFF);
        canvas->drawLine(36, 36, 50, 22, paint);
    }
};

// A panel-sized picture: a translucent fill with a frame.
struct PanelPainter : KelSkiaComponent::PainterBase
{
    void paint(SkCanvas* canvas) override
    {
        SkPaint paint;
        paint.setAntiAlias(true);
        paint.setColor(0xE0181C20);
        canvas->drawRect(SkRect::MakeXYWH(0, 0, 2000, 2000), paint);
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setColor(0xFF50606A);
        canvas->drawRect(SkRect::MakeXYWH(0.5f, 0.5f, 500, 200), paint);
    }
};

struct Scene
{
    Scene()
    {
        add(std::make_shared<PanelPainter>(), {0, 0, editorWidth, 44});        // toolbar
        add(std::make_shared<PanelPainter>(), {200, 60, 560, 220});            // display
        for (int i = 0; i < 24; ++i)
            add(std::make_shared<ControlPainter>(), {24 + (i % 12) * 76, 300 + (i / 12) * 120, 72, 72});
        for (int i = 0; i < 6; ++i)
            add(std::make_shared<PanelPainter>(), {24 + i * 90, 560, 80, 28}); // buttons
        snapshot.nodes = nodes;
    }

    void add(std::shared_ptr<KelSkiaComponent::PainterBase> painter, juce::Rectangle<int> bounds)
    {
        KelLayerNode node;
        node.scaffold = std::make_shared<KelSkiaComponent::Scaffold>();
        node.scaffold->painter.store(std::move(painter));
        node.visible = true;
        node.bounds = bounds.withZeroOrigin();
        node.position = bounds.getPosition().toFloat();
        node.clip = bounds.withZeroOrigin().toFloat();
        nodes.push_back(node);
    }

    std::vector<KelLayerNode> nodes;
    KelLayerSnapshot snapshot;
};

enum class Change
{
    noLayers, // the window's clear and the frame's bookkeeping alone: the floor of every frame
    nothing,
    oneControl,
    everything
};

void frames(benchmark::State& state, Change change)
{
    const float scale = static_cast<float>(state.range(0)) / 100.0f;
    const int viewportWidth = static_cast<int>(editorWidth * scale);
    const int viewportHeight = static_cast<int>(editorHeight * scale);
    mrvtest::OffscreenGL gl(viewportWidth, viewportHeight);
    if (!gl.failure().empty())
    {
        state.SkipWithError(gl.failure().c_str());
        return;
    }
    {
        KelGPUContext context;
        context.renderScale = scale;
        Scene scene;
        if (change == Change::noLayers)
            scene.snapshot.nodes.clear();
        // Settle: textures made, everything painted once and still.
        for (int i = 0; i < 4; ++i)
            compositeLayerFrame(context, &scene.snapshot, viewportWidth, viewportHeight);
        glFinish();
        size_t next = 0;
        for (auto _ : state)
        {
            if (change == Change::oneControl)
                scene.nodes[2 + (next++ % 24)].scaffold->markDirty();
            else if (change == Change::everything)
                for (const auto& node : scene.nodes)
                    node.scaffold->markDirty();
            compositeLayerFrame(context, &scene.snapshot, viewportWidth, viewportHeight);
            state.PauseTiming();
            glFinish();
            state.ResumeTiming();
        }
        context.releaseGLObjects();
    }
}

void frameWithoutLayers(benchmark::State& state) { frames(state, Change::noLayers); }
void frameNothingChanged(benchmark::State& state) { frames(state, Change::nothing); }
void frameOneControlChanged(benchmark::State& state) { frames(state, Change::oneControl); }
void frameEverythingRepaints(benchmark::State& state) { frames(state, Change::everything); }

BENCHMARK(frameWithoutLayers)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(frameNothingChanged)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(frameOneControlChanged)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(frameEverythingRepaints)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
} // namespace
