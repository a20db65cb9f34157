#pragma once
// Draws a value-text block (its runs side by side) into a rectangle: placed
// by the block's justification horizontally and centred on the ink of its
// runs vertically, at a scale, with the block's opacity. Shared by every
// control that shows a value text. Render thread (drawing) or any thread
// (bounds); reads the block only.

#include "ControlValueText.h"

#include "core/SkRect.h"

class SkCanvas;

void drawTextBlock(const ControlTextBlock& block, float x, float y, float w, float h, float scale, SkCanvas* canvas);

// Where drawTextBlock puts the block at scale 1.
SkRect getTextBlockBounds(const ControlTextBlock& block, float x, float y, float w, float h);

// The union of the runs' bounds.
SkRect textBlockInk(const ControlTextBlock& block);
