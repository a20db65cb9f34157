#include "KelPresetElement.h"

#include "PresetPaletteIds.h"

#include <GuiTextHelpers.h>
#include <KelTextStyle.h>

#include "core/SkCanvas.h"

namespace
{
constexpr SkColor kNoStroke = 0xFF111111;
constexpr float kTextSize = 14.0f;
// Thin space, en dash, thin space.
constexpr const char* kNoteSeparator = "\u2009\u2013\u2009";
constexpr const char* kStarGlyph = "\uE907";

int currentIndexOf(const KelPresetController& store)
{
    return store.hasCurrent ? int(store.currentIndex) : -1;
}
} // namespace

KelPresetElement::KelPresetElement(std::shared_ptr<KelPresetController> presets, PresetRecord record, int presetIndex)
    : mPresets(std::move(presets)), mRecord(std::move(record)), mPresetIndex(presetIndex),
      mPainter(std::make_shared<Painter>(presetIndex))
{
    mPainter->mSelectedIndex.store(currentIndexOf(*mPresets));
    mPainter->mDefaultIndex.store(int(mPresets->defaultIndex));
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
    setWantsKeyboardFocus(true);
    mPresets->currentPresetIndexChanged.connect(&KelPresetElement::onCurrentPresetChanged, this);
    mPresets->defaultPresetChanged.connect(&KelPresetElement::onDefaultPresetChanged, this);
}

void KelPresetElement::onCurrentPresetChanged(unsigned index)
{
    // Only the row that was current and the one that now is change their picture.
    const int previous = mPainter->mSelectedIndex.exchange(int(index));
    if ((previous == mPresetIndex) != (int(index) == mPresetIndex))
        scaffold->markDirty();
}

void KelPresetElement::onDefaultPresetChanged()
{
    mPainter->mDefaultIndex.store(int(mPresets->defaultIndex));
    scaffold->markDirty();
}

int KelPresetElement::layoutForWidth(int width)
{
    if (width != mLayoutWidth)
    {
        const int scrollBarWidth = getLookAndFeel().getDefaultScrollbarWidth();
        const SkColor text = scaffold->findColour(presetpalette::kText);
        const SkColor rgb = text & 0x00FFFFFF;
        const float textWidth = float(width - scrollBarWidth - kTextInset);
        const juce::String name = displayableText(mRecord.name, kNameCharacters);
        const juce::String note = displayableText(mRecord.note, kNoteCharacters);
        const KelTextStyle nameStyle(0, text, 0, kNoStroke, 0, kTextSize);

        // Name and note each in a direction run of its own: neither turns
        // the other, or the separator, around.
        const std::string isolatedName = isolatedText(name).toStdString();

        // The name alone, on one line. When it does not fit, that line is
        // the row: the name cut with an ellipsis, without the note. A short
        // name always fits, and the row is laid out once.
        auto paragraph = std::make_shared<KelParagraph>();
        bool nameFits = name.length() <= kNameAlwaysFits;
        if (!nameFits || note.isEmpty())
        {
            paragraph->reset(true);
            paragraph->addText(isolatedName, nameStyle);
            paragraph->layout(textWidth);
            nameFits = paragraph->paragraph && !paragraph->paragraph->didExceedMaxLines();
        }
        if (note.isNotEmpty() && nameFits)
        {
            // The note follows the name and is cut after a few lines.
            paragraph = std::make_shared<KelParagraph>();
            paragraph->reset(true, kMaxLines);
            paragraph->addText(isolatedName, nameStyle);
            paragraph->addText(kNoteSeparator, KelTextStyle(1, rgb | 0x40000000, 1, kNoStroke, 0, kTextSize));
            paragraph->addText(isolatedText(note).toStdString(),
                               KelTextStyle(1, rgb | 0x80000000, 0, kNoStroke, 0, kTextSize));
            paragraph->layout(textWidth);
        }
        mTextHeight = int(paragraph->height());
        mLayoutWidth = width;
        mPainter->mParagraph.store(std::move(paragraph));
        scaffold->markDirty();
    }
    const int height = mTextHeight + 3;
    // resized() forgets the layout; the width and height just computed stay valid.
    const int laidOutWidth = mLayoutWidth, textHeight = mTextHeight;
    setBounds(getX(), getY(), width, height);
    mLayoutWidth = laidOutWidth;
    mTextHeight = textHeight;
    return height;
}

void KelPresetElement::report(const juce::MouseEvent& event, bool mouseUp)
{
    mMouseEvent.emit(mRecord.uuid.toStdString(), event, mouseUp);
}

void KelPresetElement::mouseDown(const juce::MouseEvent& event) { report(event, false); }
void KelPresetElement::mouseDrag(const juce::MouseEvent& event) { report(event, false); }
void KelPresetElement::mouseUp(const juce::MouseEvent& event) { report(event, true); }

void KelPresetElement::resized()
{
    mLayoutWidth = 0;
    mTextHeight = 0;
}

void KelPresetElement::Painter::paint(SkCanvas* canvas)
{
    const float w = float(scaffold->bounds.getWidth());
    const float h = float(scaffold->bounds.getHeight());
    if (mSelectedIndex.load() == mPresetIndex)
    {
        const SkColor fill = scaffold->findColour(presetpalette::kSelection);
        SkPaint paint;
        paint.setColor(fill);
        canvas->drawRect(SkRect::MakeWH(w, h), paint);
        const auto darker = [](unsigned c) { return unsigned(float(c) * 0.8333333f); };
        paint.setColor(SkColorSetARGB(0xFF, darker(SkColorGetR(fill)), darker(SkColorGetG(fill)), darker(SkColorGetB(fill))));
        canvas->drawRect(SkRect::MakeWH(4, h), paint);
    }
    if (mDefaultIndex.load() == mPresetIndex)
        drawSymbolText(canvas, kStarGlyph, scaffold->findColour(presetpalette::kText), {4, 0}, {28, 20}, 18.0f);
    if (const auto paragraph = mParagraph.load(); paragraph && paragraph->paragraph)
        paragraph->paint(canvas, 0, 0, SkRect::MakeXYWH(float(kTextInset), 1.25f, paragraph->layoutWidth.get(), paragraph->height()));
}
