#pragma once
// Draws a value-text block: its runs placed together by the union of their
// ink boxes, justified left, right or centred in a rectangle and centred
// vertically, at a scale, through a layer when the block is not fully opaque.
// Whichever painter draws the block calls it on its own thread.

#include "ControlValueText.h"

class SkCanvas;

void drawTextBlock(const ControlTextBlock& block, float x, float y, float w, float h, float scale, SkCanvas* canvas);
