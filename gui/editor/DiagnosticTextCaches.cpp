/*
 * Shows the diagnostics report inside a popup menu item and swaps it for a confirmation once it
 * has been clicked. Facts and meters become styled runs, the runs become paragraphs, and
 * drawContent stacks these down the canvas with hairlines between them. The constructor goes
 * through the same steps once to measure the text and fix the component's size; each paint then
 * composes the runs again but keeps that size. getPopupMenu builds the component, resets the
 * meters and passes ownership to the menu.
 */
#include "DiagnosticTextCaches.h"

#include "CallbackBoundary.h"

#include <KelPopupMenu.h>
#include <SkiaGraphicsBridge.h>

#include "core/SkCanvas.h"
#include "core/SkColor.h"
#include "core/SkPaint.h"

#include <algorithm>

namespace
{
// Layout width for measuring only: wide enough that the longest line, not the wrapping, decides
// the component's width.
constexpr float measureWidth = 1000.0f;
constexpr float paragraphGap = 8.0f;
constexpr float inset = 4.0f;

} // namespace

DiagnosticTextCaches::DiagnosticTextCaches(DiagnosticFacts facts, const std::shared_ptr<CPUUsage>& audioLoad,
                                           const std::shared_ptr<CPUUsage>& renderLoad,
                                           std::function<void()> copyAction)
    : mInfo(std::move(facts)), mAudioLoad(audioLoad), mRenderLoad(renderLoad), mCopyAction(std::move(copyAction))
{
    // Must run first, since buildParagraphs reads the runs that this fills.
    compose();
    std::vector<KelParagraph> paragraphs;
    // Colour 0 will do, because these paragraphs are measured and then dropped, not painted.
    buildParagraphs(paragraphs, 0);
    float widest = 0, height = 0;
    for (KelParagraph& paragraph : paragraphs)
    {
        paragraph.layout(measureWidth);
        // Gaps go between paragraphs only: heights of 20, 100 and 30 add up to 20 + 8 + 100 + 8 +
        // 30 = 166.
        if (height != 0)
            height += paragraphGap;
        height += paragraph.height();
        widest = std::max(widest, paragraph.longestLine());
    }
    // The 20 points of slack leave room for live figures that grow wider than they were here. A
    // widest line of 300 gives a content width of 320 and a component 324 wide.
    mContentWidth = widest + 20;
    mContentHeight = height;
    setSize(int(mContentWidth) + 4, int(mContentHeight) + 4);
}

void DiagnosticTextCaches::compose()
{
    // A meter that no longer exists locks to null and is passed on as such.
    mRuns = KelDiagnostic::getStyledText(mInfo, mAudioLoad.lock(), mRenderLoad.lock(), true);
}

void DiagnosticTextCaches::buildParagraphs(std::vector<KelParagraph>& paragraphs, SkColor colour) const
{
    KelStyledTextState state;
    for (size_t i = 0; i < mRuns.size(); ++i)
    {
        const KelDiagnostic::TextRun& run = mRuns[i];
        juce::String text = run.text;
        // A change of justification ends a paragraph: centre, left, left, centre makes runs 0, 2
        // and 3 the last of theirs.
        const bool lastOfItsParagraph =
            i + 1 == mRuns.size() || mRuns[i + 1].style.justification != run.style.justification;
        if (lastOfItsParagraph)
        {
            // Cuts from the last newline on, so a closing run must carry no text after it. A
            // newline left in place would add an empty line to the paragraph.
            const int newline = text.lastIndexOfChar('\n');
            if (newline >= 0)
                text = text.substring(0, newline);
        }
        KelTextStyle style = run.style;
        appendStyledText(state, paragraphs, colour, text.toStdString(), style);
    }
}

void DiagnosticTextCaches::mouseDown(const juce::MouseEvent& event)
{
    // A copy that throws (an empty action included) loses this click: no
    // confirmation, and the menus stay open.
    runAtCallbackBoundary([&] {
        mCopyAction();
        // Not set back anywhere, so the confirmation stays for the rest of the component's life.
        mCopied = true;
        repaint();
        if (auto* parent = getParentComponent())
            parent->mouseDown(event.getEventRelativeTo(parent));
    });
}

void DiagnosticTextCaches::paint(juce::Graphics& g)
{
    compose();
    const SkColor text = findColour(juce::PopupMenu::textColourId, false).getARGB();
    const SkColor background = findColour(juce::PopupMenu::backgroundColourId, false).getARGB();
    const float w = float(getWidth()), h = float(getHeight());
    paintSkiaIntoGraphics(
        g, [&](SkCanvas* canvas) { drawContent(canvas, w, h, text, background); }, getLocalBounds().toFloat());
}

void DiagnosticTextCaches::drawContent(SkCanvas* canvas, float width, float height, SkColor textColour,
                                       SkColor backgroundColour)
{
    if (mCopied)
    {
        SkPaint fill;
        fill.setAntiAlias(true);
        fill.setColor(SkColorSetA(backgroundColour, 0xe6));
        canvas->drawRect(SkRect::MakeWH(width, height), fill);
        KelParagraph confirmation;
        confirmation.reset(false);
        confirmation.addText("Diagnostics copied to clipboard",
                             KelTextStyle(1, textColour, 1, 0xff111111, 0, 18.0f));
        confirmation.layout(width - 20);
        confirmation.paint(canvas, 1, 1, SkRect::MakeWH(width, height));
        return;
    }

    std::vector<KelParagraph> paragraphs;
    buildParagraphs(paragraphs, textColour);
    canvas->save();
    // Shifts everything below by the inset, so later x and y values count from there; the restore
    // at the end undoes it for the caller.
    canvas->translate(inset, inset);
    float y = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i)
    {
        KelParagraph& paragraph = paragraphs[i];
        paragraph.layout(mContentWidth);
        if (i > 0)
        {
            // A hairline between paragraphs, never above the first or below the last.
            SkPaint line;
            line.setAntiAlias(true);
            line.setStrokeWidth(1);
            line.setColor(SkColorSetA(textColour, 0x26));
            // Runs through the middle of the 8-point gap: after a first paragraph 20 high the line
            // is at 24 and the next text starts at 28.
            canvas->drawLine(0, y + 4, width - 8, y + 4, line);
            y += paragraphGap;
        }
        paragraph.paint(canvas, 1, 1, SkRect::MakeLTRB(0, y, width - inset, y + paragraph.height()));
        y += paragraph.height();
    }
    canvas->restore();
}

juce::PopupMenu KelDiagnostic::getPopupMenu(const DiagnosticFacts& popupFacts, std::shared_ptr<CPUUsage> audioLoad,
                                            std::shared_ptr<CPUUsage> renderLoad, juce::LookAndFeel& lookAndFeel,
                                            std::function<void()> copyAction)
{
    juce::ignoreUnused(lookAndFeel); // the item's colours come from the open menu
    auto content = std::make_unique<DiagnosticTextCaches>(popupFacts, audioLoad, renderLoad, std::move(copyAction));
    for (CPUUsage* meter : {audioLoad.get(), renderLoad.get()})
    {
        if (meter == nullptr)
            continue;
        // The content has already composed its first runs from the earlier meter values; these
        // show from the first paint on.
        meter->enabled.store(true);
        meter->load.store(-1.0f);
    }
    juce::PopupMenu menu;
    menu.addCustomItem(popupItemId,
                       std::make_unique<KelPopupMenu::CustomComponent>(std::move(content), dismissDelayMs,
                                                                       repaintIntervalMs),
                       nullptr, juce::String());
    return menu;
}
