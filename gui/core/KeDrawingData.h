#pragma once
// The shared handle through which GUI owners reach the drawing document. Each
// holder keeps the parsed (and, once needed, translated) document alive, so
// closing and re-opening the window parses nothing again. Any thread.

#include "KeDrawingJSON.h"

#include <memory>

class KeDrawingData
{
public:
    explicit KeDrawingData(std::shared_ptr<KeDrawingJSON> json) : drawingJSON(std::move(json)) {}

    // The live handle shared by the panes, or a new one over
    // KeDrawingJSON::getInstance() when none is held.
    static std::shared_ptr<KeDrawingData> getShared();

    const std::shared_ptr<KeDrawingJSON> drawingJSON;
};
