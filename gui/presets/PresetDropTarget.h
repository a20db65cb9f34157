#pragma once
// Where a dragged preset row would land among its section's rows: the row
// is inserted before the row now at the target (after the last one when the
// target equals the row count). A pure rule, so the header and its tests
// share it. Any thread; no state.

#include <MRVChecked.h>

#include <vector>

struct PresetRowSpan
{
    int y = 0;
    int height = 0;
};

// rows: the section's rows in order (header coordinates); dragIndex: the
// dragged row; offset: vertical distance from the press to the pointer.
// Unset when the row would stay where it is, the pointer lies past every
// row's middle, or dragIndex names no row.
MRVChecked<unsigned> presetDropTarget(const std::vector<PresetRowSpan>& rows, unsigned dragIndex, int offset);
