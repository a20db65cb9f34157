// Paragraph cost as the editor pays it: building, shaping and laying out a
// 30-character label and a 400-character dialog paragraph with every cache
// warm, with the shaper's caches purged first (as the editor does before each
// shaping), and with the font collection's lookups purged too; and a new
// layout of an already shaped paragraph.
#include "core/SkFontMgr.h"
#include "modules/skparagraph/FontCollection.h"
#include "modules/skparagraph/ParagraphBuilder.h"
#include "modules/skshaper/SkShaper.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace skia::textlayout;

namespace {

// Times a paragraph from raw text to known height. One shared routine makes a builder, adds the
// text, builds and lays out in every iteration, after dropping as many caches as the row asks for.
// The relayout row instead builds one paragraph before the loop and only changes its width.
// Reading the height each time gives the optimiser a result it must keep.
const std::string kLabel = "Low cut 24 dB/oct, gain +3.5 dB";  // 31 characters

std::string dialogText() {
    const std::string sentence =
        "The preset was saved in the user folder; its name, author and tags can be edited later. "
        "\xD8\xAA\xD9\x85 \xD8\xAD\xD9\x81\xD8\xB8 \xD8\xA7\xD9\x84\xD8\xA5\xD8\xB9\xD8\xAF\xD8\xA7\xD8\xAF "
        "\xD7\x94\xD7\x92\xD7\x93\xD7\xA8\xD7\x94 \xD7\xA0\xD7\xA9\xD7\x9E\xD7\xA8\xD7\x94. ";
    std::string text;
    while (text.size() < 400) text += sentence;
    return text.substr(0, 400);
}

sk_sp<FontCollection> systemFonts() {
    auto fonts = sk_make_sp<FontCollection>();
    fonts->setDefaultFontManager(SkFontMgr::RefDefault());
    return fonts;
}

// Each level includes the one before it: shaperAndFonts purges the shaper's caches as well.
enum class Purge { nothing, shaper, shaperAndFonts };

void buildAndLayout(benchmark::State& state, const std::string& text, float width, Purge purge) {
    // One collection serves all iterations, so its lookups stay warm unless cleared below. In the
    // warm rows the first iteration may still have to fill them.
    auto fonts = systemFonts();
    ParagraphStyle paragraphStyle;
    TextStyle style;
    style.setFontFamilies({SkString("Inter"), SkString("DejaVu Sans")});
    style.setFontSize(13);
    paragraphStyle.setTextStyle(style);
    for (auto _ : state) {
        // The purges run with the clock on, so their own cost is part of the purged rows.
        if (purge != Purge::nothing) {
            SkShaper::PurgeCaches();
        }
        if (purge == Purge::shaperAndFonts) {
            fonts->clearCaches();
        }
        auto builder = ParagraphBuilder::make(paragraphStyle, fonts);
        builder->addText(text.data(), text.size());
        auto paragraph = builder->Build();
        paragraph->layout(width);
        benchmark::DoNotOptimize(paragraph->getHeight());
    }
    // Counts the bytes of the UTF-8 text, not its letters, and is a plain number rather than a
    // rate.
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_LabelWarm(benchmark::State& state) { buildAndLayout(state, kLabel, 300, Purge::nothing); }
void BM_LabelShaperPurged(benchmark::State& state) { buildAndLayout(state, kLabel, 300, Purge::shaper); }
void BM_LabelAllPurged(benchmark::State& state) { buildAndLayout(state, kLabel, 300, Purge::shaperAndFonts); }
void BM_DialogWarm(benchmark::State& state) { buildAndLayout(state, dialogText(), 360, Purge::nothing); }
void BM_DialogShaperPurged(benchmark::State& state) { buildAndLayout(state, dialogText(), 360, Purge::shaper); }
void BM_DialogAllPurged(benchmark::State& state) { buildAndLayout(state, dialogText(), 360, Purge::shaperAndFonts); }

// A new width only: lines are broken again from the shaped clusters.
void BM_DialogRelayout(benchmark::State& state) {
    ParagraphStyle paragraphStyle;
    // The styles keep their defaults here, without the families and size set in buildAndLayout, so
    // compare this row with the others with care.
    auto builder = ParagraphBuilder::make(paragraphStyle, systemFonts());
    const std::string text = dialogText();
    builder->addText(text.data(), text.size());
    auto paragraph = builder->Build();
    float width = 300;
    for (auto _ : state) {
        // Alternates 360, 300, 360 and so on, so that no layout gets the width of the one before
        // and could reuse its lines.
        width = width == 300 ? 360 : 300;
        paragraph->layout(width);
        benchmark::DoNotOptimize(paragraph->getHeight());
    }
}

}  // namespace

// Rows run in this order by default, and the shaper's caches are purged through a static call, so
// what one row leaves in them can serve the next.
BENCHMARK(BM_LabelWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelShaperPurged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LabelAllPurged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogShaperPurged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogAllPurged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DialogRelayout)->Unit(benchmark::kMicrosecond);
