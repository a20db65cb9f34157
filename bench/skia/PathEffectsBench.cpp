// Dashes and the shake effect over a few hundred editor-sized paths (rounded
// rects, circles and curves), at device scale 1 and 2.
#include "core/SkPath.h"
#include "core/SkRRect.h"
#include "effects/SkDashPathEffect.h"
#include "effects/SkDiscretePathEffect.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Runs a path effect over a fixed set of 300 paths and times one pass over the whole set. The
// paths are made before the timed loop, and each result goes into the same output path, replacing
// the last. The benchmark argument is the scale handed to the effect; the paths themselves stay
// the same size.
std::vector<SkPath> editorPaths() {
    std::vector<SkPath> paths;
    for (int i = 0; i < 100; ++i) {
        // Ten columns 110 apart and ten rows 80 apart: i = 37 lands at x = 770, y = 240.
        const float x = float(i % 10) * 110, y = float(i / 10) * 80;
        paths.push_back(SkPath::RRect(SkRRect::MakeRectXY(SkRect::MakeXYWH(x, y, 96, 28), 6, 6)));
        paths.push_back(SkPath::Circle(x + 40, y + 50, 8 + float(i % 7) * 3));
        SkPath curve;
        curve.moveTo(x, y + 60).cubicTo(x + 30, y + 20, x + 60, y + 100, x + 100, y + 60).lineTo(x + 100, y + 75);
        paths.push_back(curve);
    }
    return paths;
}

void run(benchmark::State& state, const sk_sp<SkPathEffect>& effect) {
    const std::vector<SkPath> paths = editorPaths();
    const float resScale = float(state.range(0));
    SkPath out;
    for (auto _ : state) {
        for (const SkPath& path : paths) {
            effect->filterPath(&out, path, resScale);
            benchmark::DoNotOptimize(out);
        }
    }
    // Items are paths, so the reported rate is paths per second.
    state.SetItemsProcessed(state.iterations() * int64_t(paths.size()));
}

void BM_DashPaths(benchmark::State& state) {
    const float intervals[] = {3.0f, 1.5f};
    run(state, SkDashPathEffect::Make(intervals, 2, 0));
}
BENCHMARK(BM_DashPaths)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_ShakePaths(benchmark::State& state) {
    run(state, SkDiscretePathEffect::Make(6, 2, 1));
}
BENCHMARK(BM_ShakePaths)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
