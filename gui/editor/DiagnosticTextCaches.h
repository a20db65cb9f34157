#pragma once
// The content of the Diagnostics submenu's item: the popup form of the
// report, composed anew on every paint so the DSP and GPU figures stay live
// while the facts stay as they were when the menu was built; a click copies
// the full report (through the copy action) and shows a confirmation instead.
//
// Threads: message thread (built with the menu, painted by its item's
// repaint timer). Owned by the popup item that shows it; holds the meters
// weakly, so a window that closes under an open menu leaves "Loading...".

#include "KelDiagnostic.h"

#include <KelParagraph.h>

#include <functional>
#include <memory>
#include <vector>

class DiagnosticTextCaches : public juce::Component
{
public:
    // Composes the runs with the meters as they are and sizes itself to them.
    DiagnosticTextCaches(DiagnosticFacts facts, const std::shared_ptr<CPUUsage>& audioLoad,
                         const std::shared_ptr<CPUUsage>& renderLoad, std::function<void()> copyAction);

    // Calls the copy action, shows the confirmation and passes the press on
    // to the item, which closes the menus. Nothing leaves the callback: when
    // the action throws (an empty one included) the click does nothing more.
    void mouseDown(const juce::MouseEvent& event) override;
    // Composes the runs anew from the stored facts and the live meters and draws them.
    void paint(juce::Graphics& g) override;

    // The drawing on a canvas of the component's size, in textColour (the
    // popup's text colour) over backgroundColour (used for the confirmation).
    void drawContent(SkCanvas* canvas, float width, float height, SkColor textColour, SkColor backgroundColour);
    // The paragraphs of the runs: the title, the rows and the hint, none
    // ending in a newline; each run's fill colour becomes colour.
    void buildParagraphs(std::vector<KelParagraph>& paragraphs, SkColor colour) const;

    const KelDiagnostic::Runs& runs() const { return mRuns; }
    bool copied() const { return mCopied; }
    float contentWidth() const { return mContentWidth; }
    float contentHeight() const { return mContentHeight; }

private:
    void compose();

    const DiagnosticFacts mInfo;
    bool mCopied = false;
    float mContentWidth = 0, mContentHeight = 0;
    KelDiagnostic::Runs mRuns;
    std::weak_ptr<CPUUsage> mAudioLoad, mRenderLoad;
    std::function<void()> mCopyAction;
};
