// What a typeface clone changes: which face of a collection file, and where
// on the font's variation axes ('wght', 'wdth', 'slnt', ...) it sits.
// A plain value that points at the caller's coordinates; it does not own
// them, so they must outlive the makeClone call. Any thread.
#pragma once

#include "core/SkTypes.h"

struct SkFontArguments {
    struct VariationPosition {
        struct Coordinate {
            SkFourByteTag axis;
            float value;
        };
        const Coordinate* coordinates;
        int coordinateCount;
    };

    SkFontArguments() = default;

    SkFontArguments& setCollectionIndex(int collectionIndex) {
        fCollectionIndex = collectionIndex;
        return *this;
    }
    // Coordinates for axes the font lacks are ignored; values are limited to
    // each axis's range; when a tag repeats, the last one counts.
    SkFontArguments& setVariationDesignPosition(VariationPosition position) {
        fVariationDesignPosition = position;
        return *this;
    }

    int getCollectionIndex() const { return fCollectionIndex; }
    VariationPosition getVariationDesignPosition() const { return fVariationDesignPosition; }

private:
    int fCollectionIndex = 0;
    VariationPosition fVariationDesignPosition{nullptr, 0};
};
