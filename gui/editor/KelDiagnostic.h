#pragma once
// The diagnostics report: the facts of DiagnosticInfo and the two CPU meters
// turned into styled text runs, in the popup form (short, ending in a click
// hint) or the clipboard form (complete, a Markdown document once the runs'
// texts are joined); the Diagnostics submenu that shows the popup form with
// live figures; and the clipboard text.
//
// Threads: message thread. The meters are shared with the audio and render
// threads and are only read and switched through their atomics.

#include "DiagnosticFacts.h"

#include <CPUUsage.h>
#include <KelTextStyle.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

struct KelDiagnostic
{
    struct TextRun
    {
        juce::String text; // a line ends with a run whose text ends in a newline
        KelTextStyle style;
    };
    using Runs = std::vector<TextRun>;

    // The report from facts and the audio (DSP) and render (GPU) meters,
    // either of which may be missing. A fact the table lacks reads "?".
    static Runs getStyledText(DiagnosticFacts facts, std::shared_ptr<CPUUsage> audioLoad,
                              std::shared_ptr<CPUUsage> renderLoad, bool forPopup);

    // A centred heading line and a "label: value" line, in the runs' base style.
    static void addHeading(Runs& runs, const juce::String& text);
    static void addRow(Runs& runs, const juce::String& label, const juce::String& value);

    // The figures of the meters: "Loading..." until a meter has measured.
    static juce::String dspUsageText(const CPUUsage* meter);
    static juce::String gpuUsageText(const CPUUsage* meter);
    // The latency note's milliseconds for a latency in samples at a rate in kHz.
    static juce::String latencyMillisecondsText(double latencySamples, double sampleRateKHz);

    // The joined texts of the clipboard form.
    static juce::String clipboardText(const DiagnosticFacts& fullFacts, std::shared_ptr<CPUUsage> audioLoad,
                                      std::shared_ptr<CPUUsage> renderLoad);

    // Puts clipboardText on the system clipboard.
    static void copyToClipboard(const DiagnosticFacts& fullFacts, std::shared_ptr<CPUUsage> audioLoad,
                                std::shared_ptr<CPUUsage> renderLoad);

    // The Diagnostics submenu: one item (result id 351) that shows the popup
    // form of popupFacts with the meters' live figures and, when clicked,
    // calls copyAction and shows a confirmation until the menus close 850 ms
    // later. Switches both meters on and restarts them (a missing meter is
    // left out and its figure reads "Loading..."). The look and feel is
    // the window's; the item takes its colours from the open menu.
    static juce::PopupMenu getPopupMenu(const DiagnosticFacts& popupFacts, std::shared_ptr<CPUUsage> audioLoad,
                                        std::shared_ptr<CPUUsage> renderLoad, juce::LookAndFeel& lookAndFeel,
                                        std::function<void()> copyAction);

    // What the menu callback does when any menu closes: both meters off and unmeasured.
    static void switchMetersOff(CPUUsage* audioLoad, CPUUsage* renderLoad);

    static constexpr int popupItemId = 351;
    static constexpr int dismissDelayMs = 850;
    static constexpr int repaintIntervalMs = 1000;
};
