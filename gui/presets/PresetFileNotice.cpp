/*
 * Lays out and paints a warning with a translated message and a file path. layoutForWidth gathers
 * everything that depends on the width, theme and language into a fresh Content and stores it in
 * the painter, which draws from that alone. The height it returns counts the padding, the message,
 * the path and a closing line, so a caller has to lay the notice out before placing anything below
 * it.
 */
#include "PresetFileNotice.h"

#include "PresetPaletteIds.h"

#include <GuiTextHelpers.h>
#include <KelLookAndFeel.h>
#include <KelTextStyle.h>
#include <ProductConstants.h>

#include "core/SkCanvas.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kPathSize = 12.0f;
constexpr size_t kPathLines = 3;
constexpr int kPathCharacters = 300;
constexpr int kGap = 4;
// The mark's column, as wide as the rows' star column.
constexpr float kMarkColumn = 28.0f;

// Warm tints that read as a warning in either palette without leaving the
// browser's calm: the panel behind the notice and the mark.
constexpr SkColor kLightBackground = 0xFFF8EEDB, kDarkBackground = 0xFF3B3428;
constexpr SkColor kLightMark = 0xFFB56A00, kDarkMark = 0xFFF0A23A;

// Decides by language code, so the order of the language indices doesn't matter here.
bool isRightToLeft(int language)
{
    const char* code = languageCode(language);
    return std::strcmp(code, "ar") == 0 || std::strcmp(code, "he") == 0;
}

// The message in the language, or in English when the language has none.
KeDrawingData::Drawing loadMessage(const KeDrawingData& drawings, int language, bool dark)
{
    // Index 0 is English, which needs no translations; for the others they are merged before the
    // document is fetched below.
    if (language != 0)
        drawings.drawingJSON->mergeTranslations();
    const KeDrawingJSON::Document document = drawings.drawingJSON->document();
    // Without a document the message is an empty drawing, and the notice still shows its mark and
    // path.
    if (document == nullptr)
        return {};
    return drawings.makeTranslatedDrawing(drawingEntry(*document, {"messages", PresetFileNotice::kMessage}), language,
                                          dark ? "dark" : "default", {});
}
} // namespace

PresetFileNotice::PresetFileNotice(const juce::String& path, int language)
    : mPath(path), mLanguage(language), mRightToLeft(isRightToLeft(language)),
      mDrawings(KeDrawingData::getShared()), mPainter(std::make_shared<Painter>())
{
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    // The notice has nothing to operate, so it takes neither clicks nor keyboard focus.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
}

int PresetFileNotice::layoutForWidth(int width)
{
    // The path and language stay as constructed, so the same width needs no new layout and the
    // stored height is returned.
    if (width != mLayoutWidth)
    {
        const bool dark = KelLookAndFeelWrapper::getInstance()->mLookAndFeel.getTheme() == 1;
        const float scrollBar = float(getLookAndFeel().getDefaultScrollbarWidth());
        auto content = std::make_shared<Content>();
        content->dark = dark;
        content->message = loadMessage(*mDrawings, mLanguage, dark);
        const float messageHeight = content->message.getBounds().getBottom();

        // The mark sits in the column the rows keep for their star, on the
        // side a line of the language starts.
        const float textLeft = mRightToLeft ? float(width) - scrollBar - kMarkColumn - float(kMessageWidth) : kMarkColumn;
        // At width 600 with a scroll bar of 8, text read from the right starts at 600 - 8 - 28 -
        // 446 = 118 and the mark is centred at 578. Read from the left they are at 28 and 14,
        // whatever the width.
        content->messageX = textLeft;
        content->markX = mRightToLeft ? float(width) - scrollBar - kMarkColumn / 2 : kMarkColumn / 2;

        content->path = std::make_shared<KelParagraph>();
        content->path->reset(true, kPathLines);
        content->path->addText(displayableText(mPath, kPathCharacters).toStdString(),
                               KelTextStyle(0, scaffold->findColour(presetpalette::kText), mRightToLeft ? 2 : 0,
                                            0xFF111111, 0, kPathSize));
        content->path->layout(float(kMessageWidth));
        content->pathY = float(kPadding) + messageHeight + float(kGap);
        // The extra 1 is the closing line's pixel. A message 60 high puts the path at 10 + 60 + 4
        // = 74; a path 30 high then gives 104 + 10 + 1 = 115.
        mHeight = int(std::ceil(content->pathY + content->path->height())) + kPadding + 1;
        mLayoutWidth = width;
        // Stored last and not changed afterwards, so the render thread sees either the old layout
        // or the complete new one.
        mPainter->content.store(std::move(content));
        scaffold->markDirty();
    }
    const int laidOutWidth = mLayoutWidth;
    setBounds(getX(), getY(), width, mHeight);
    mLayoutWidth = laidOutWidth;
    return mHeight;
}

void PresetFileNotice::Painter::paint(SkCanvas* canvas)
{
    // Loaded once per paint, so that one frame doesn't mix two layouts; null until the first
    // layout.
    const auto c = content.load();
    if (c == nullptr)
        return;
    const float w = float(scaffold->bounds.getWidth()), h = float(scaffold->bounds.getHeight());

    SkPaint fill;
    fill.setColor(c->dark ? kDarkBackground : kLightBackground);
    // Stops one pixel short of the bottom, which the closing line fills.
    canvas->drawRect(SkRect::MakeWH(w, h - 1), fill);
    const SkColor mark = c->dark ? kDarkMark : kLightMark;
    fill.setColor(mark);
    canvas->drawRect(SkRect::MakeXYWH(0, h - 1, w, 1), fill); // closes the notice off from the list

    // The mark: "!" in a ring, centred on the heading's first line.
    const float cx = c->markX, cy = float(kPadding) + 9.5f;
    SkPaint ring;
    ring.setAntiAlias(true);
    ring.setStyle(SkPaint::kStroke_Style);
    ring.setStrokeWidth(1.5f);
    ring.setColor(mark);
    canvas->drawCircle(cx, cy, 7.0f, ring);
    SkPaint bar;
    bar.setAntiAlias(true);
    bar.setColor(mark);
    canvas->drawRoundRect(SkRect::MakeLTRB(cx - 0.9f, cy - 4.2f, cx + 0.9f, cy + 1.2f), 0.9f, 0.9f, bar);
    // The bar and dot reach from 4.2 above the centre to 4.3 below it, which keeps them inside the
    // ring of radius 7.
    canvas->drawCircle(cx, cy + 3.3f, 1.0f, bar);

    // The shift applies to the message only; the path below is placed in the notice's own
    // coordinates.
    canvas->save();
    canvas->translate(c->messageX, float(kPadding));
    c->message.draw(canvas);
    canvas->restore();
    if (c->path && c->path->paragraph)
        c->path->paint(canvas, 0, 0, SkRect::MakeXYWH(c->messageX, c->pathY, float(kMessageWidth), c->path->height()));
}
