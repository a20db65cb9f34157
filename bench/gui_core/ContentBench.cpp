// Costs of the installed translations: merging the file into the document
// (read once per process, on the first reader that needs a language other
// than English: decompress, parse, deep-copy, merge), and building every
// parameter label's drawing in one language, as a language switch does.

#include "KeDrawingData.h"
#include "KeDrawingJSON.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
std::vector<char> translationsBytes()
{
    std::ifstream in(MRV_TRANSLATIONS_FILE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void mergeTranslationsFile(benchmark::State& state)
{
    const auto bytes = translationsBytes();
    const KeDrawingJSON embedded;
    const auto document = embedded.document();
    for (auto _ : state)
    {
        auto merged = mergeTranslationsData(*document, bytes.data(), bytes.size());
        if (!merged)
            state.SkipWithError("the translations file did not merge");
        benchmark::DoNotOptimize(merged.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(mergeTranslationsFile)->Unit(benchmark::kMillisecond);

void buildAllLabelsInOneLanguage(benchmark::State& state, const char* code)
{
    const auto bytes = translationsBytes();
    const KeDrawingJSON embedded;
    const auto merged = mergeTranslationsData(*embedded.document(), bytes.data(), bytes.size());
    const KeDrawingData data{nullptr};
    if (!merged)
        state.SkipWithError("the translations file did not merge");
    for (auto _ : state)
    {
        size_t count = 0;
        for (int i = 0; i < 24 && merged; ++i)
            count += data.makeDrawing(drawingEntry(*merged, {"param-labels", std::to_string(i), code}), "default", {})
                         .elements.size();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK_CAPTURE(buildAllLabelsInOneLanguage, ja, "ja")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(buildAllLabelsInOneLanguage, ar, "ar")->Unit(benchmark::kMicrosecond);
} // namespace
