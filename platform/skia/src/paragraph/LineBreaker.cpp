#include "paragraph/LineBreaker.h"

namespace skia::textlayout {
namespace {

LineSpan finishLine(const std::vector<BreakUnit>& units, size_t begin, size_t end) {
    LineSpan line{begin, end, end, 0};
    while (line.visibleEnd > begin && units[line.visibleEnd - 1].whitespace) {
        --line.visibleEnd;
    }
    for (size_t i = begin; i < line.visibleEnd; ++i) {
        line.width += units[i].advance;
    }
    return line;
}

}  // namespace

std::vector<LineSpan> breakLines(const std::vector<BreakUnit>& units, float maxWidth) {
    std::vector<LineSpan> lines;
    size_t begin = 0;
    while (begin < units.size()) {
        float width = 0;          // everything placed so far on this line
        float visibleWidth = 0;   // up to the last unit that is not a space
        size_t lastBreak = begin; // end of the line at the last opportunity, begin if none
        size_t i = begin;
        for (; i < units.size(); ++i) {
            const BreakUnit& u = units[i];
            width += u.advance;
            if (!u.whitespace) {
                visibleWidth = width;
                // NaN never fits, so no width wraps every unit alone.
                if (!(visibleWidth <= maxWidth) && i > begin) {
                    break;
                }
            }
            if (u.breakAfter) {
                lastBreak = i + 1;
            }
        }
        size_t end = i;
        if (i < units.size() && lastBreak > begin) {
            end = lastBreak;
        } else if (i < units.size()) {
            end = i;  // no opportunity: the overflowing unit starts the next line
        }
        lines.push_back(finishLine(units, begin, end));
        begin = end;
    }
    return lines;
}

}  // namespace skia::textlayout
