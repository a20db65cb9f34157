// Shaping cost of the editor's texts: a 30-character label and a 400-character
// paragraph, shaped the way the editor shapes a line (every iterator, fallback,
// 'tnum' and 'kern' by range, into a text blob), with the HarfBuzz caches kept
// warm, purged before every shaping as the editor does, or cold: a typeface
// made anew from the font bytes each time, so nothing parsed is reused.

#include <benchmark/benchmark.h>

#include <string>

#include "core/SkData.h"
#include "core/SkFont.h"
#include "core/SkFontMgr.h"
#include "core/SkTextBlob.h"
#include "modules/skshaper/SkShaper.h"

namespace
{
const std::string kLabel = "Low shelf gain 12.5 dB at 80Hz"; // 30 characters

std::string paragraph()
{
    std::string text;
    while (text.size() < 400)
        text += "The analyser shows the spectrum before and after the equaliser; drag a band to change it. ";
    return text.substr(0, 400);
}

SkFont editorFont()
{
    SkFont font(SkFontMgr::RefDefault()->matchFamilyStyle("Inter", SkFontStyle()), 14);
    font.setEdging(SkFont::Edging::kSubpixelAntiAlias);
    font.setHinting(SkFontHinting::kNone);
    font.setSubpixel(true);
    return font;
}

sk_sp<SkTextBlob> shapeLine(const std::string& text, const SkFont& font, float width)
{
    const char* utf8 = text.data();
    auto bidi = SkShaper::MakeBiDiRunIterator(utf8, text.size(), 0xFE);
    auto language = SkShaper::MakeStdLanguageRunIterator(utf8, text.size());
    auto script = SkShaper::MakeScriptRunIterator(utf8, text.size(), SkSetFourByteTag('Z', 'y', 'y', 'y'));
    auto fonts = SkShaper::MakeFontMgrRunIterator(utf8, text.size(), font, SkFontMgr::RefDefault(), "Times",
                                                  SkFontStyle::Bold(), language.get());
    const SkShaper::Feature features[] = {{SkSetFourByteTag('t', 'n', 'u', 'm'), 1, 0, 100},
                                          {SkSetFourByteTag('k', 'e', 'r', 'n'), 1, 0, 1000}};
    SkTextBlobBuilderRunHandler handler(utf8, {0, 0});
    SkShaper::Make()->shape(utf8, text.size(), *fonts, *bidi, *script, *language, features, 2, width, &handler);
    return handler.makeBlob();
}

enum Caches
{
    kKept,
    kPurged,
    kCold
};

void run(benchmark::State& state, const std::string& text, float width)
{
    const auto caches = Caches(state.range(0));
    SkFont font = editorFont();
    shapeLine(text, font, width); // warm the font manager's own lookups
    sk_sp<SkData> bytes = SkData::MakeFromFileName("/usr/share/fonts/truetype/inter-vf/Inter.var.ttf");
    for (auto _ : state)
    {
        if (caches != kKept)
            SkShaper::PurgeCaches();
        if (caches == kCold)
            font.setTypeface(SkTypeface::MakeFromData(bytes));
        benchmark::DoNotOptimize(shapeLine(text, font, width));
    }
    static const char* const labels[] = {"caches kept", "caches purged", "cold typeface"};
    state.SetLabel(labels[caches]);
}

void BM_ShapeLabel(benchmark::State& state) { run(state, kLabel, 5000); }
void BM_ShapeParagraph(benchmark::State& state) { run(state, paragraph(), 280); }

BENCHMARK(BM_ShapeLabel)->Arg(kKept)->Arg(kPurged)->Arg(kCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeParagraph)->Arg(kKept)->Arg(kPurged)->Arg(kCold)->Unit(benchmark::kMicrosecond);
} // namespace
