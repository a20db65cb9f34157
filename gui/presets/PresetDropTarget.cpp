/*
 * Compares the dragged row's moved top with the rows' middles.
 */
#include "PresetDropTarget.h"

MRVChecked<unsigned> presetDropTarget(const std::vector<PresetRowSpan>& rows, unsigned dragIndex, int offset)
{
    if (dragIndex >= rows.size())
        return {};
    const int movedTop = rows[dragIndex].y + offset;
    unsigned first = 0;
    while (first < rows.size() && rows[first].y + rows[first].height / 2 < movedTop)
        ++first;
    if (first == rows.size())
        return {};
    // With rows 20 high, moving row 0 down by 25 stops at row 1, giving 2.
    const unsigned target = offset >= 0 ? first + 1 : first;
    if (target >= dragIndex && target <= dragIndex + 1)
        return {};
    return target;
}
