// The text editor's costs: one typed character on the message thread (the
// edit, shaping the line for the field and for its painter, the scroll and
// the painter record), one caret move (no shaping), and one render frame of
// a focused field with a selection.
#include "KelTextEditor.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
const juce::String text = "Warm vocal chain for late-night sessions";

void typeCharacter(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelTextEditor editor;
    editor.setBounds(0, 0, 192, 26);
    editor.setText(text);
    editor.moveCaretTo(text.length(), false);
    for (auto _ : state)
    {
        editor.insertTextAtCaret("x");
        editor.deleteBackward();
    }
    state.SetLabel("a character typed and deleted");
}
BENCHMARK(typeCharacter);

void moveCaret(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelTextEditor editor;
    editor.setBounds(0, 0, 192, 26);
    editor.setText(text);
    int at = 0;
    for (auto _ : state)
    {
        at = (at + 7) % text.length();
        editor.moveCaretTo(at, false);
    }
}
BENCHMARK(moveCaret);

void focusedFrame(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelTextEditor editor;
    editor.setBounds(0, 0, 192, 26);
    editor.scaffold->setColour(KelTextEditor::backgroundColourId, 0xff2a70b2u);
    editor.scaffold->focusState = 1;
    editor.setText(text);
    editor.setHighlightedRegion({5, 10});
    editor.refresh(true);
    std::vector<uint32_t> pixels(192 * 26);
    const auto info = SkImageInfo::Make(192, 26, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
    auto canvas = SkCanvas::MakeRasterDirect(info, pixels.data(), 192 * 4);
    for (auto _ : state)
    {
        editor.painter().paint(canvas.get());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(focusedFrame);
} // namespace
