/*
 * Builds the diagnostics report as a list of styled text runs and, for the clipboard, as plain
 * text. getStyledText takes one reading of both meters, then appends the lines in display order
 * through addHeading and addRow. Its long form continues past the popup's click hint with further
 * sections, and clipboardText joins the texts of that form and drops the styles. A negative load
 * is the shared sign for an unmeasured meter: switchMetersOff stores it and isMeasured rejects it.
 */
#include "KelDiagnostic.h"

#include <ProductConstants.h>

#include <charconv>
#include <cmath>

#ifndef MRV_BUILD_ID
#define MRV_BUILD_ID "unknown"
#endif

namespace
{
// Every run is the base style (font 0, black, left, size 14) with another font or justification.
KelTextStyle withFont(int32_t fontId, int32_t justification = 0)
{
    return KelTextStyle(fontId, 0xff000000, justification, 0xff111111, 0, 14.0f);
}
KelTextStyle baseStyle() { return withFont(0); }

// Uses find, not operator[], so looking up a missing fact does not add an empty entry that a later
// count would report as present.
juce::String factOrQuestionMark(const DiagnosticFacts& facts, const char* key)
{
    const auto found = facts.find(key);
    return found != facts.end() ? found->second : juce::String("?");
}

bool isMeasured(const CPUUsage* meter, float& load)
{
    if (meter == nullptr)
        return false;
    // One atomic read into a local, so the value tested is the value shown even if another thread
    // stores a new load in between.
    load = meter->load.load();
    return load >= 0.0f; // false for NaN too
}

juce::String fixedText(double value, int decimals)
{
    // Large enough for the longest fixed output used here: a double has up to 309 digits before
    // the point, and the smallest latency needs about 325 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    return result.ec == std::errc() ? juce::String(text, size_t(result.ptr - text)) : juce::String();
}
} // namespace

void KelDiagnostic::addHeading(Runs& runs, const juce::String& text)
{
    runs.push_back({text + "\n", withFont(1, 1)});
}

void KelDiagnostic::addRow(Runs& runs, const juce::String& label, const juce::String& value)
{
    runs.push_back({label, baseStyle()});
    runs.push_back({value, withFont(2)});
    runs.push_back({"\n", baseStyle()});
}

juce::String KelDiagnostic::dspUsageText(const CPUUsage* meter)
{
    float load = 0;
    // A load of 12.34 reads "12.3%".
    return isMeasured(meter, load) ? fixedText(double(load), 1) + "%" : juce::String("Loading...");
}

juce::String KelDiagnostic::gpuUsageText(const CPUUsage* meter)
{
    float load = 0;
    if (!isMeasured(meter, load))
        return "Loading...";
    // Rounds down, so 7.9 reads "7%" and 0.99 still reads "< 1%", where rounding to nearest would
    // give 1.
    const double whole = std::floor(double(load));
    return whole < 1.0 ? juce::String("< 1%") : fixedText(whole, 0) + "%";
}

juce::String KelDiagnostic::latencyMillisecondsText(double latencySamples, double sampleRateKHz)
{
    // Samples divided by samples per millisecond: 480 at 48 kHz is 10 ms.
    const double ms = latencySamples / sampleRateKHz;
    // The logarithm below needs a positive, finite argument; zero, negative, infinite and NaN
    // values go on to the last return.
    if (ms > 0.0 && std::isfinite(ms))
    {
        // The place of the first non-zero digit after the point, so a value under 1 ms keeps about
        // one significant digit. 32 samples at 48 kHz are 0.667 ms: -log10 is 0.18, rounded up to
        // 1, which gives "0.7". For 0.05 ms it is 1.3, rounded up to 2, which gives "0.05". From 1
        // ms up the result is 0 or less and whole milliseconds are shown.
        const double decimals = std::ceil(-std::log10(ms));
        if (decimals >= 1.0)
            return fixedText(ms, int(decimals));
    }
    // Whole milliseconds, halves away from zero; a rate of 0 or a NaN has none.
    return std::isfinite(ms) ? fixedText(std::round(ms), 0) : juce::String("?");
}

// facts is taken by value because the operator[] reads below need a table that is not const; the
// caller's own table stays untouched.
KelDiagnostic::Runs KelDiagnostic::getStyledText(DiagnosticFacts facts, std::shared_ptr<CPUUsage> audioLoad,
                                                 std::shared_ptr<CPUUsage> renderLoad, bool forPopup)
{
    const juce::String dsp = dspUsageText(audioLoad.get());
    const juce::String gpu = gpuUsageText(renderLoad.get());
    auto fact = [&](const char* key) { return factOrQuestionMark(facts, key); };
    const juce::String product = productName;

    Runs runs;
    // The "#" marks are Markdown headings for the clipboard form; the popup would show them as
    // plain characters.
    addHeading(runs, (forPopup ? "" : "# ") + product + " Info");
    addRow(runs, "Architecture: ", fact("architecture"));
    addRow(runs, "Build: ", MRV_BUILD_ID);
    addRow(runs, "Channels: ", fact("channels"));
    addRow(runs, "DSP Usage: ", dsp);
    addRow(runs, "GPU Usage: ", gpu);
    if (!forPopup)
        addRow(runs, "DAW: ", fact("daw"));
    addRow(runs, "Format: ", fact("format"));
    addRow(runs, "HiDPI: ", fact("scale") + "x");
    // The conversion needs both facts, so the line is left out if either is missing. Latency "480"
    // with sampleRate "48" reads "480 (10 ms)". Text that is not a number converts to 0, and a
    // rate of 0 makes the note read "? ms".
    if (facts.count("sampleRate") != 0 && facts.count("latency") != 0)
    {
        runs.push_back({"Latency: ", baseStyle()});
        runs.push_back({facts["latency"], withFont(2)});
        runs.push_back({" (" + latencyMillisecondsText(facts["latency"].getDoubleValue(),
                                                        facts["sampleRate"].getDoubleValue())
                            + " ms)",
                        withFont(1)});
        // Built by hand because addRow has no place for the third run in another font; the newline
        // run ends the line as addRow would.
        runs.push_back({"\n", baseStyle()});
    }
    addRow(runs, "Max Buffer Size: ", fact("bufferSize"));
    if (!forPopup)
        addRow(runs, "Presets: ", fact("numFactoryPresets") + " (Factory), " + fact("numUserPresets") + " (User)");
    addRow(runs, "Version: ", fact("version"));
    if (forPopup && facts.count("fileProblemsShort") != 0)
        addRow(runs, "Problems: ", facts["fileProblemsShort"]);
    if (forPopup && facts.count("droppedErrors") != 0)
        addRow(runs, "Errors: ", facts["droppedErrors"] + " caught");
    if (forPopup)
    {
        // The popup ends here without a newline, so the rows and sections below appear in the
        // clipboard form alone.
        runs.push_back({"Click to Copy to Clipboard", withFont(1, 1)});
        return runs;
    }
    addRow(runs, "Sample Rate: ", fact("sampleRate") + " kHz");
    addRow(runs, "Settings: ", fact("setting"));
    runs.push_back({"\n", baseStyle()});
    addHeading(runs, "### System Info");
    addRow(runs, "Model: ", fact("model"));
    addRow(runs, "OS: ", fact("os"));
    addRow(runs, "Processor: ", fact("processor"));
    addRow(runs, "Processor Cores: ", fact("cores"));
    runs.push_back({"\n", baseStyle()});
    addHeading(runs, "### Preferences");
    // Added as a single run, so any line breaks within this section must already be in the fact's
    // text.
    runs.push_back({fact("preferences"), baseStyle()});
    runs.push_back({"\n", baseStyle()});
    if (facts.count("fileProblems") != 0)
    {
        addHeading(runs, "### Files");
        runs.push_back({facts["fileProblems"], baseStyle()});
        runs.push_back({"\n", baseStyle()});
    }
    if (facts.count("droppedErrors") != 0)
    {
        addHeading(runs, "### Errors");
        addRow(runs, "Caught: ", facts["droppedErrors"]);
        // Only droppedErrors has been checked, so this goes through fact and reads "?" when the
        // last error is missing.
        addRow(runs, "Last: ", fact("lastDroppedError"));
        runs.push_back({"\n", baseStyle()});
    }
    addHeading(runs, "### Tests");
    addRow(runs, "Prefs Test: ", fact("prefsTest"));
    return runs;
}

juce::String KelDiagnostic::clipboardText(const DiagnosticFacts& fullFacts, std::shared_ptr<CPUUsage> audioLoad,
                                          std::shared_ptr<CPUUsage> renderLoad)
{
    juce::String text;
    for (const TextRun& run : getStyledText(fullFacts, std::move(audioLoad), std::move(renderLoad), false))
        text << run.text;
    return text;
}

void KelDiagnostic::copyToClipboard(const DiagnosticFacts& fullFacts, std::shared_ptr<CPUUsage> audioLoad,
                                    std::shared_ptr<CPUUsage> renderLoad)
{
    juce::SystemClipboard::copyTextToClipboard(clipboardText(fullFacts, std::move(audioLoad), std::move(renderLoad)));
}

void KelDiagnostic::switchMetersOff(CPUUsage* audioLoad, CPUUsage* renderLoad)
{
    for (CPUUsage* meter : {audioLoad, renderLoad})
        if (meter != nullptr)
        {
            meter->enabled.store(false);
            // Makes both figures read "Loading..." again instead of repeating the last measured
            // load.
            meter->load.store(-1.0f);
        }
}
