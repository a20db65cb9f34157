// The render thread paints a focused text editor while the message thread
// types, moves the caret, selects and deletes: the painter sees only its
// data record and a line of its own, so the thread sanitizer finds no race
// and every frame draws the field.
#include "KelTextEditor.h"

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(TextEditorThreads, PaintingWhileEditing)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    KelTextEditor editor;
    editor.setBounds(0, 0, 120, 26);
    editor.scaffold->setColour(KelTextEditor::backgroundColourId, 0xff2a70b2u);
    editor.scaffold->focusState = 1;

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0}, blankFrames{0};
    std::thread render([&] {
        std::vector<uint32_t> pixels(120 * 26);
        const auto info = SkImageInfo::Make(120, 26, kBGRA_8888_SkColorType, kPremul_SkAlphaType);
        while (!stop.load() || frames.load() == 0)
        {
            std::fill(pixels.begin(), pixels.end(), 0u);
            editor.painter().paint(SkCanvas::MakeRasterDirect(info, pixels.data(), 120 * 4).get());
            if (pixels[13 * 120 + 60] == 0u) // the middle of the box is always filled
                ++blankFrames;
            ++frames;
        }
    });
    for (int round = 0; round < 40; ++round)
    {
        for (juce::juce_wchar c : juce::String("Warm vocal chain "))
            editor.insertTextAtCaret(juce::String::charToString(c));
        editor.moveCaretTo(3, false);
        editor.moveCaretTo(9, true);
        editor.refresh(false);
        editor.deleteBackward();
        editor.setPasswordMode(round % 2 == 0);
        editor.refresh(false);
    }
    stop = true;
    render.join();
    EXPECT_GT(frames.load(), 0);
    EXPECT_EQ(blankFrames.load(), 0);
}
