// Fuzzes what the window does with clipboard text, from the bytes another
// program put there: the check that refuses text that is not well-formed
// UTF-8 (the framework's string functions read past the end of such text),
// then the two places that read the clipboard: "Paste From Clipboard", which sets every parameter from a
// preset URL (any other text returns them to their defaults), and a paste
// into a text field of the preset dialogs, which lays the text out with our
// text layer. Nothing may throw or crash; the paste leaves every parameter
// finite inside 0..1 and is one undo step that undo takes back exactly; the
// field holds the old text with the trimmed paste at the caret, the caret
// after it, and every caret place, hit test and paint of the line works on
// the result (any script, bidi runs, unpaired surrogates, combining marks).

#include "FuzzSupport.h"
#include "PassThroughDspHost.h"

#include <ClipboardText.h>
#include <KelAudioProcessor.h>
#include <KelTextEditor.h>
#include <PresetUrlPaste.h>
#include <WellFormedUtf8.h>

#include "core/SkCanvas.h"
#include "core/SkImageInfo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace
{
struct Session
{
    juce::ScopedJuceInitialiser_GUI juce;
    KelAudioProcessor processor{PassThroughDspHost::make};
};

// Never destroyed: the framework's shutdown list, made after the session by
// the first component, would be gone before the session's destructor ran it.
Session& session()
{
    static Session* const shared = new Session;
    return *shared;
}

std::array<float, numParameters> normalisedValues(const KelAudioProcessor& processor)
{
    std::array<float, numParameters> values{};
    for (int index = 0; index < numParameters; ++index)
        values[size_t(index)] = processor.mParameters[size_t(index)]->getValue();
    return values;
}

void pasteAsPresetUrl(KelAudioProcessor& processor, const juce::String& text)
{
    const auto before = normalisedValues(processor);
    applyPresetUrl(processor, text);
    for (float value : normalisedValues(processor))
        FUZZ_CHECK(std::isfinite(value) && value >= 0.0f && value <= 1.0f);
    FUZZ_CHECK(processor.mUndoManager.undo());
    FUZZ_CHECK(normalisedValues(processor) == before);
}

void pasteIntoTextField(const juce::String& pasted)
{
    static std::array<uint32_t, 320 * 32> pixels;
    static const std::unique_ptr<SkCanvas> canvas = SkCanvas::MakeRasterDirect(
        SkImageInfo::Make(320, 32, kBGRA_8888_SkColorType, kPremul_SkAlphaType), pixels.data(), 320 * 4);

    juce::KelTextEditor field;
    field.setBounds(0, 0, 296, 24);
    field.setText("Name");
    field.moveCaretTo(2, false);
    // What paste() inserts once it has the clipboard's text (JUCE's clipboard needs a display).
    const juce::String inserted = pasted.trim();
    field.insertTextAtCaret(inserted);
    FUZZ_CHECK(field.getText() == "Na" + inserted + "me");
    FUZZ_CHECK(field.getCaretPosition() == 2 + inserted.length());

    const int total = field.getTotalNumChars();
    for (int index = 0; index <= total && index < 96; ++index)
        FUZZ_CHECK(std::isfinite(field.caretX(index)));
    for (int x : {-5, 0, 40, 150, 295, 400})
    {
        const int at = field.getCharIndexForPoint({x, 12});
        FUZZ_CHECK(at >= 0 && at <= total);
    }
    field.moveCaretTo(total / 3, false);
    field.moveCaretTo(total - total / 4, true);
    (void)field.getCaretRectangleForCharIndex(total / 2);
    field.refresh(true);
    const int saveCount = canvas->getSaveCount();
    field.scaffold->painter.load()->paint(canvas.get());
    FUZZ_CHECK(canvas->getSaveCount() == saveCount);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The framework hands the clipboard's UTF-8 bytes over as a juce::String.
    const char* bytes = reinterpret_cast<const char*>(data);
    const juce::String text = checkedClipboardText(juce::String::fromUTF8(bytes, int(size)));
    const size_t untilNull = std::find(bytes, bytes + size, '\0') - bytes;
    if (isWellFormedUtf8(bytes, untilNull))
        FUZZ_CHECK(text == juce::String::fromUTF8(bytes, int(untilNull)));
    else
        FUZZ_CHECK(text.isEmpty());
    pasteAsPresetUrl(session().processor, text);
    pasteIntoTextField(text);
    return 0;
}
