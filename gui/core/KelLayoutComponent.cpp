/*
 * Paints the pane from two cached drawings and rebuilds one only when it is empty or the data it
 * depends on has changed. Labels depend on language, theme and hidden parameters; the background
 * does not depend on language. Each paint compares the incoming Data with the values drawn last,
 * rebuilds what differs, draws, then records the new values.
 */
#include "KelLayoutComponent.h"

KelLayoutComponent::KelLayoutComponent(int language, int theme, bool isAdvanced)
    : advanced(isAdvanced), mDrawnLanguage(language), mDrawnTheme(theme), mDrawingData(KeDrawingData::getShared())
{
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(false);
    // The first paint draws the constructor's language and theme.
    dataMover.write() = Data{mDrawnLanguage, mDrawnTheme, mDrawnHiddenParameters};
}

void KelLayoutComponent::paintSkia(SkCanvas* canvas)
{
    const Data* d = dataMover.read();
    if (d == nullptr)
        return;
    const std::string variant = d->theme == 1 ? "dark" : "default";
    const bool sameLook = d->theme == mDrawnTheme && d->hiddenParameters == mDrawnHiddenParameters;

    KeDrawingJSON& drawingJSON = *mDrawingData->drawingJSON;
    // The drawn values start out equal to the constructor's, so the empty test is what makes the
    // first paint build.
    if (!(sameLook && d->language == mDrawnLanguage && !mGroupLabels.elements.empty()))
    {
        if (d->language != 0)
            drawingJSON.mergeTranslations();
        const KeDrawingJSON::Document document = drawingJSON.document();
        mGroupLabels = mDrawingData->makeTranslatedDrawing(
            drawingEntry(*document, {advanced ? "clump-labels-adv" : "clump-labels"}), d->language, variant,
            d->hiddenParameters);
    }
    if (!(sameLook && !mBackground.elements.empty()))
    {
        const KeDrawingJSON::Document document = drawingJSON.document();
        mBackground = mDrawingData->makeDrawing(drawingEntry(*document, {advanced ? "bg-adv" : "bg"}), variant,
                                                d->hiddenParameters);
    }

    mBackground.draw(canvas);
    mGroupLabels.draw(canvas);
    // Recorded last, so if a build throws, the next paint with this Data tries again.
    mDrawnLanguage = d->language;
    mDrawnTheme = d->theme;
    mDrawnHiddenParameters = d->hiddenParameters;
}
