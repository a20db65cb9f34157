#include "effects/SkDashPathEffect.h"

#include "core/SkPath.h"
#include "effects/FlatContours.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// More dashes than this in one path is a mistake (a tiny pattern on a huge
// path); the canvas then draws the path undashed rather than stall.
constexpr double kMaxDashes = 1e6;

// The stretch of the contour from start to end, as one open sub-path; vertices
// in between are kept so that dashes bend round corners.
void appendSpan(SkPath& dst, const FlatContour& contour, double start, double end, bool moveFirst) {
    if (moveFirst) dst.moveTo(contour.pointAt(start));
    for (size_t i = contour.segmentAt(start) + 1; i + 1 < contour.points.size() && contour.distances[i] < end; ++i)
        if (contour.distances[i] > start) dst.lineTo(contour.points[i]);
    dst.lineTo(contour.pointAt(end));
}

class DashEffect final : public SkPathEffect {
public:
    DashEffect(std::vector<float> intervals, float phase) : fIntervals(std::move(intervals)) {
        double period = 0;
        for (float interval : fIntervals) period += interval;
        fPeriod = period;
        // Where the pattern stands at the start of every contour.
        double offset = std::fmod(double(phase), period);
        if (offset < 0) offset += period;
        fStartIndex = 0;
        while (offset > fIntervals[fStartIndex] || (offset == fIntervals[fStartIndex] && fIntervals[fStartIndex] != 0)) {
            offset -= fIntervals[fStartIndex];
            fStartIndex = (fStartIndex + 1) % fIntervals.size();
        }
        fStartRemaining = fIntervals[fStartIndex] - offset;
    }

    bool filterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const override {
        std::vector<FlatContour> contours;
        if (!flattenContours(src, false, resScale, 0, &contours)) return false;
        double dashes = 0;
        for (const FlatContour& contour : contours)
            dashes += (contour.length() / fPeriod + 1) * double(fIntervals.size() / 2);
        if (dashes > kMaxDashes) return false;

        SkPath result(src.getFillType());
        std::vector<std::pair<double, double>> spans;
        for (const FlatContour& contour : contours) {
            if (!(contour.length() > 0)) continue;
            collectSpans(contour.length(), spans);
            appendSpans(result, contour, spans);
        }
        *dst = std::move(result);
        return true;
    }

private:
    // The "on" stretches of one contour of the given length, in order.
    void collectSpans(double length, std::vector<std::pair<double, double>>& spans) const {
        spans.clear();
        size_t index = fStartIndex;
        double remaining = fStartRemaining;
        double distance = 0;
        for (;;) {
            const double step = std::min(remaining, length - distance);
            if (index % 2 == 0) spans.emplace_back(distance, distance + step);
            const double next = distance + step;
            if (next >= length) break;
            // A step too small to move the distance would never end the walk.
            if (next == distance && remaining > 0) break;
            distance = next;
            index = (index + 1) % fIntervals.size();
            remaining = fIntervals[index];
        }
    }

    static void appendSpans(SkPath& dst, const FlatContour& contour,
                            const std::vector<std::pair<double, double>>& spans) {
        if (spans.empty()) return;
        const double length = contour.length();
        // On a closed contour a dash running through the start is one dash.
        const bool joinEnds = contour.closed && spans.size() > 1 && spans.front().first == 0 &&
                              spans.back().second >= length;
        for (size_t i = joinEnds ? 1 : 0; i < spans.size(); ++i)
            appendSpan(dst, contour, spans[i].first, spans[i].second, true);
        if (joinEnds) appendSpan(dst, contour, 0, spans.front().second, false);
    }

    std::vector<float> fIntervals;
    double fPeriod = 0;
    size_t fStartIndex = 0;
    double fStartRemaining = 0;
};

} // namespace

sk_sp<SkPathEffect> SkDashPathEffect::Make(const SkScalar intervals[], int count, SkScalar phase) {
    if (!intervals || count < 2 || count % 2 != 0 || !std::isfinite(phase)) return nullptr;
    double period = 0;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(intervals[i]) || intervals[i] < 0) return nullptr;
        period += intervals[i];
    }
    if (!(period > 0) || !std::isfinite(period)) return nullptr;
    return sk_sp<SkPathEffect>(new DashEffect(std::vector<float>(intervals, intervals + count), phase));
}
