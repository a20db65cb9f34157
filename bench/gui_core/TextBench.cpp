// Costs of the editor's text: a value text shaped and drawn (a control whose
// value changed) and a dialog note built, laid out and painted, each with the
// caches warm (the typefaces made, the font collection's lookups done) and
// cold (the typeface made from its file again, the collection's caches
// cleared); and drawing a shaped value or painting a laid-out note alone,
// as each repaint does.
// The installed text font is the build's, put in a private data folder.

#include "KelFonts.h"
#include "KelParagraph.h"
#include "TextData.h"

#include <ProductConstants.h>

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"
#include "core/SkSurface.h"
#include "modules/skshaper/SkShaper.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const char* const kValue = "-12.5 dB";
const char* const kNote = "Saves the current settings as a new preset in the first user section. "
                          "Factory presets stay as they are; a preset with the same name is replaced only "
                          "after you confirm.";

// Before the first typeface is made: the installed font in a private data folder.
void installTextFont()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const fs::path home = fs::temp_directory_path() / ("mrv-text-bench-" + std::to_string(::getpid()));
        fs::create_directories((home / textFontRelativePath).parent_path());
        std::error_code ignored;
        fs::copy_file(fs::path(MRV_INSTALLED_FONTS_DIR) / textFontRelativePath, home / textFontRelativePath,
                      fs::copy_options::overwrite_existing, ignored);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    });
}

struct Raster
{
    Raster(int w, int h) : pixels(size_t(w) * size_t(h))
    {
        surface = SkSurface::MakeRasterDirect(SkImageInfo::Make(w, h, kBGRA_8888_SkColorType, kPremul_SkAlphaType),
                                              pixels.data(), size_t(w) * 4, nullptr);
    }
    SkCanvas* canvas() { return surface->getCanvas(); }
    std::vector<uint32_t> pixels;
    sk_sp<SkSurface> surface;
};

void valueTextWarm(benchmark::State& state)
{
    installTextFont();
    const KelTextStyle style(4, 0xFFEDEDED, 1, 0xFF111111, 0, 15);
    Raster raster(120, 30);
    for (auto _ : state)
    {
        TextData line;
        line.shape(kValue, style);
        raster.canvas()->clear(0);
        benchmark::DoNotOptimize(line.draw(raster.canvas(), {0, 0}, SkRect::MakeWH(120, 30)));
    }
}
BENCHMARK(valueTextWarm)->Unit(benchmark::kMicrosecond);

void valueTextDrawOnly(benchmark::State& state)
{
    installTextFont();
    TextData line;
    line.shape(kValue, KelTextStyle(4, 0xFFEDEDED, 1, 0xFF111111, 0, 15));
    Raster raster(120, 30);
    for (auto _ : state)
    {
        raster.canvas()->clear(0);
        benchmark::DoNotOptimize(line.draw(raster.canvas(), {0, 0}, SkRect::MakeWH(120, 30)));
    }
}
BENCHMARK(valueTextDrawOnly)->Unit(benchmark::kMicrosecond);

void valueTextCold(benchmark::State& state)
{
    installTextFont();
    const KelInstalledFontFiles files = findInstalledFontFiles();
    Raster raster(120, 30);
    for (auto _ : state)
    {
        // A new typeface as on its first request: file read, face parsed, clone made.
        KelTextStyle style(0, 0xFFEDEDED, 1, 0xFF111111, 0, 15);
        style.font.setTypeface(makeTypefaceForFontId(0, files));
        TextData line;
        line.shape(kValue, style);
        raster.canvas()->clear(0);
        benchmark::DoNotOptimize(line.draw(raster.canvas(), {0, 0}, SkRect::MakeWH(120, 30)));
    }
}
BENCHMARK(valueTextCold)->Unit(benchmark::kMicrosecond);

void noteBuiltAndPainted(benchmark::State& state, bool cold)
{
    installTextFont();
    const KelTextStyle style(0, 0xFFEDEDED, 0, 0xFF111111, 0, 14);
    Raster raster(300, 120);
    for (auto _ : state)
    {
        if (cold)
        {
            fontCollection()->clearCaches();
            SkShaper::PurgeCaches();
        }
        KelParagraph note;
        note.reset(false);
        note.addText(kNote, style);
        note.layout(280);
        raster.canvas()->clear(0);
        note.paint(raster.canvas(), 0, 0, SkRect::MakeWH(300, 120));
        benchmark::DoNotOptimize(note.height());
    }
}
void noteWarm(benchmark::State& state) { noteBuiltAndPainted(state, false); }
void noteCold(benchmark::State& state) { noteBuiltAndPainted(state, true); }
BENCHMARK(noteWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(noteCold)->Unit(benchmark::kMicrosecond);

void notePaintOnly(benchmark::State& state)
{
    installTextFont();
    KelParagraph note;
    note.reset(false);
    note.addText(kNote, KelTextStyle(0, 0xFFEDEDED, 0, 0xFF111111, 0, 14));
    note.layout(280);
    Raster raster(300, 120);
    for (auto _ : state)
    {
        raster.canvas()->clear(0);
        note.paint(raster.canvas(), 0, 0, SkRect::MakeWH(300, 120));
        note.layout(280); // the same width: nothing rebuilt
    }
}
BENCHMARK(notePaintOnly)->Unit(benchmark::kMicrosecond);
} // namespace
