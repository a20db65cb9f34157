/*
 * Builds one cycling button per layout row and translates between button states and parameter
 * values in both directions. A click is turned into a plain value, normalised and emitted; the
 * listener is expected to change the parameter and report back through updateFromParameter, which
 * selects the button's state. The layout rows, the buttons and the remembered values are parallel
 * lists, so one row index serves all three. Flagged rows also keep the last value that was not
 * their second one, so that switching off can restore it. State drawings are filled in separately
 * by loadDrawings, which can be called again for another language.
 */
#include "KelHUDControl.h"

#include "KeDrawingData.h"
#include "ParameterConversions.h"
#include "ParameterSteps.h"
#include "ParameterTable.h"
#include "ProductConstants.h"

#include "core/SkCanvas.h"
#include "core/SkColor.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkRRect.h"
#include "effects/SkBlurMask.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int32_t roundedBackground = 1;
constexpr float panelRadius = 2.0f;
// The panel is the theme's text colour (black in the light theme, white in the
// dark one) at these alphas, so that it shows on the side column in both.
constexpr int themeTextColourId = 0x3000005;
constexpr U8CPU panelFillAlpha = 0x0d, panelEdgeAlpha = 0x2b;
} // namespace

namespace juce
{
void KelHUDControl::Painter::paint(SkCanvas* canvas)
{
    const float w = float(scaffold->bounds.getWidth()), h = float(scaffold->bounds.getHeight());
    const SkRect r = SkRect::MakeWH(w, h);
    const SkRRect rounded = SkRRect::MakeRectXY(r, panelRadius, panelRadius);
    canvas->save();
    // The fill is a plain rectangle, so this clip is what gives it rounded corners.
    canvas->clipRRect(rounded, true);
    const SkColor ink = scaffold->findColour(themeTextColourId);
    SkPaint fill;
    fill.setColor(SkColorSetA(ink, panelFillAlpha));
    canvas->drawRect(r, fill);
    // Blurred and clipped, the outline leaves only a soft inner edge.
    SkPaint edge;
    edge.setAntiAlias(true);
    edge.setStyle(SkPaint::kStroke_Style);
    edge.setStrokeWidth(1.0f);
    edge.setColor(SkColorSetA(ink, panelEdgeAlpha));
    edge.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, SkBlurMask::ConvertRadiusToSigma(1.0f)));
    canvas->drawRRect(rounded, edge);
    canvas->restore();
}

KelHUDControl::KelHUDControl(const HudLayout& layout)
    : mPainter(std::make_shared<Painter>()), mLayout(layout), mRemembered(layout.rows.size(), 0.0f),
      mDrawing(KeDrawingJSON::getInstance())
{
    for (size_t k = 0; k < mLayout.rows.size(); ++k)
    {
        const HudControlSpec& entry = mLayout.rows[k];
        // The id is the row index, and onButtonClicked uses it to find the button again.
        auto button = std::make_unique<KelTextButton>(int(k), unsigned(entry.buttons.size()));
        button->cycles = true;
        button->setBackgroundKind(roundedBackground);
        button->setDropShadow(true);
        // The background looks the same in every state; only the drawing changes.
        button->scaffold->setColour(KelTextButton::backgroundOn, 0x00000000);
        button->scaffold->setColour(KelTextButton::outlineOn, 0x00000000);
        // Entry bounds share the layout's coordinate space, while a child needs positions relative
        // to this panel: an entry at x 110 in a layout at x 100 goes to 10.
        button->setBounds(int(entry.bounds.x - mLayout.bounds.x), int(entry.bounds.y - mLayout.bounds.y),
                          int(entry.bounds.width), int(entry.bounds.height));
        addAndMakeVisible(*button);
        // Until the parameter reports a value, a flagged row falls back to its first listed value.
        if (entry.flag != 0 && !entry.buttons.empty())
            mRemembered[k] = entry.buttons.front().value;
        button->clicked.connect(&KelHUDControl::onButtonClicked, this);
        mButtons.push_back(std::move(button));
    }
    // paint() takes its size and colour from scaffold, so it is set before the painter is
    // installed.
    mPainter->scaffold = scaffold.get();
    setPainter(mPainter);
}

// Turns the clicked state into a value request. Unknown ids and states past the row's list are
// ignored. Nothing is remembered here; mRemembered changes only when the parameter reports a
// value.
void KelHUDControl::onButtonClicked(unsigned state, unsigned entryId)
{
    const auto found = std::find_if(mButtons.begin(), mButtons.end(),
                                    [&](const auto& b) { return b->id() == int(entryId); });
    if (found == mButtons.end())
        return;
    const size_t i = size_t(found - mButtons.begin());
    const HudControlSpec& entry = mLayout.rows.at(i);
    if (state >= entry.buttons.size())
        return;
    float v = entry.buttons[state].value;
    // With listed values 0 and 3 and a remembered 5, state 1 requests 3, while state 0 requests 5
    // instead of 0.
    if (entry.flag != 0 && entry.buttons.size() > 1 && v != entry.buttons[1].value
        && mRemembered[i] != entry.buttons[0].value)
        v = mRemembered[i];
    const float normalised = plainToNormalised(entry.parameterIndex, v);
    updateButtonTooltip(state, unsigned(i));
    valueRequested.emit(unsigned(entry.parameterIndex), normalised);
}

// Selects the state that matches a reported value. Only the first row with this parameter is
// updated, so a parameter should not appear in two rows.
void KelHUDControl::updateFromParameter(unsigned parameterIndex, float normalised)
{
    const auto found = std::find_if(mLayout.rows.begin(), mLayout.rows.end(),
                                    [&](const HudControlSpec& e) { return e.parameterIndex == int(parameterIndex); });
    if (found == mLayout.rows.end())
        return;
    const size_t i = size_t(found - mLayout.rows.begin());
    const int p = found->parameterIndex;
    // Snapping removes the rounding left by the normalised form; without it the exact comparison
    // with the listed value below could miss.
    const float a = snapToStep(p, StepClass::fine, normalisedToPlain(p, normalised));
    unsigned s = 0;
    if (found->flag != 0)
    {
        // Any value other than the second counts as off and is remembered, even one the row does
        // not list. The second value is not stored, or switching off would have nothing to return
        // to.
        s = found->buttons.size() > 1 && a == found->buttons[1].value ? 1 : 0;
        if (s == 0)
            mRemembered[i] = a;
    }
    else
    {
        // Here the plain value itself is the state: 2 selects state 2 and negative values select
        // 0. This agrees with clicks only if the row lists the values 0, 1, 2 and so on in order.
        s = a > 0 ? unsigned(a) : 0;
    }
    mButtons[i]->setSelectedIndex(s, false);
    updateButtonTooltip(s, unsigned(i));
}

// A state past the list, or one with a null or empty label, leaves the parameter's name alone as
// the tooltip.
void KelHUDControl::updateButtonTooltip(unsigned state, unsigned entry)
{
    const HudControlSpec& e = mLayout.rows.at(entry);
    const String name = String::fromUTF8(parameterSpec(e.parameterIndex).name);
    const bool hasText = state < e.buttons.size() && e.buttons[state].label != nullptr && *e.buttons[state].label != 0;
    const String tooltip = hasText ? name + String::fromUTF8(" \xe2\x80\x94 ") + String::fromUTF8(e.buttons[state].label)
                                   : name;
    KelTextButton& button = *mButtons.at(entry);
    if (button.storedTooltip != tooltip)
        button.storedTooltip = tooltip;
}

void KelHUDControl::loadDrawings(int language)
{
    // Translations are merged before the document is fetched and its entries looked up. Language 0
    // needs no merge.
    if (language != 0)
        mDrawing->mergeTranslations();
    // Without a document the buttons keep the drawings they have.
    const KeDrawingJSON::Document document = mDrawing->document();
    if (document == nullptr)
        return;
    const KeDrawingData drawings(mDrawing);
    for (size_t k = 0; k < mLayout.rows.size(); ++k)
        for (size_t j = 0; j < mLayout.rows[k].buttons.size(); ++j)
        {
            // Drawings are looked up by position: row 1, button 0 reads "hud-controls", "1", "0".
            // Reordering the layout therefore needs the same reordering in the document.
            const nlohmann::json& value = drawingEntry(*document, {"hud-controls", std::to_string(k), std::to_string(j)});
            auto content = std::make_shared<KelTextButton::ButtonData>();
            content->drawing = std::make_unique<KeDrawingData::Drawing>(
                drawings.makeTranslatedDrawing(value, language, "default", {}));
            if (j < mButtons[k]->stateCount())
                mButtons[k]->setStateData(unsigned(j), std::move(content), false);
        }
}

// Passes the refresh on to the buttons but ignores their results; the return value is false in all
// cases.
bool KelHUDControl::refresh(bool force)
{
    for (const auto& button : mButtons)
        button->refresh(force);
    return false;
}
} // namespace juce
