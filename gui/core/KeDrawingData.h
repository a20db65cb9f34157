#pragma once
// The shared handle through which GUI owners reach the drawing document, and
// the ready-to-draw vector drawings built from its entries.
//
// A holder of the handle keeps the parsed (and, once needed, translated)
// document alive, so closing and re-opening the window parses nothing again.
// makeDrawing builds a drawing from one entry of the document for a theme
// variant and a set of hidden parameters; every Skia object is made there, so
// drawing only makes paints. Entries come from an installed file too: every
// value is checked for kind and length before it is read, and an element with
// a malformed value is left out whole.
//
// Threads: the handle and makeDrawing, any thread. A Drawing is a value owned
// by whoever built it and drawn on that owner's painting thread.

#include "KeDrawingJSON.h"

#include "core/SkColor.h"
#include "core/SkMaskFilter.h"
#include "core/SkPath.h"
#include "core/SkPathEffect.h"
#include "core/SkRefCnt.h"
#include "core/SkShader.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class SkCanvas;

class KeDrawingData
{
public:
    struct Shadow
    {
        SkColor colour = 0;
        int32_t radius = 0;
        int32_t offsetX = 0, offsetY = 0;
    };

    struct Stroke
    {
        float width = 0;
        SkColor colour = 0;
    };

    // One prepared element.
    struct Element
    {
        float bounds[4] = {0, 0, 0, 0}; // x, y, width, height; for measuring only
        std::optional<Shadow> shadow;
        juce::Rectangle<int> shadowClip;
        SkPath path;
        SkColor fillColour = 0; // 0: no solid fill
        std::optional<Stroke> stroke;
        sk_sp<SkShader> fillShader;
        sk_sp<SkPathEffect> pathEffect; // dash or shake
        sk_sp<SkMaskFilter> maskFilter; // blur
    };

    struct Drawing
    {
        std::vector<Element> elements;
        float opacity = 1.0f;

        // Draws every element in order; canvas must not be null.
        void draw(SkCanvas* canvas) const;
        // The union of the element bounds that have a positive width and
        // height; (0, 0, 0, 0) when there is none.
        juce::Rectangle<float> getBounds() const;
    };

    explicit KeDrawingData(std::shared_ptr<KeDrawingJSON> json) : drawingJSON(std::move(json)) {}

    // The live handle shared by the panes, or a new one over
    // KeDrawingJSON::getInstance() when none is held.
    static std::shared_ptr<KeDrawingData> getShared();

    // variant: "dark" for the dark theme, "default" otherwise. An element that
    // lists parameters under "hideIfParametersVisible" is kept only while all
    // of them are in hiddenParameters. A null or non-container entry gives an
    // empty drawing. Never throws for any entry.
    Drawing makeDrawing(const nlohmann::json& entry, const std::string& variant,
                        const std::set<int>& hiddenParameters) const;
    // The drawing of a text in a language, from an entry that holds one per
    // language code, or the English one when the language's draws nothing:
    // missing (no translations file, an unreadable one, or a file without
    // that entry) or malformed. Never throws for any entry.
    Drawing makeTranslatedDrawing(const nlohmann::json& languages, int language, const std::string& variant,
                                  const std::set<int>& hiddenParameters) const;

    const std::shared_ptr<KeDrawingJSON> drawingJSON;
};
