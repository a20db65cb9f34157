#include "effects/SkDiscretePathEffect.h"

#include "core/SkPath.h"
#include "effects/FlatContours.h"

#include <cmath>

namespace {

// More segments than this in one path is a mistake (a tiny segment length on
// a huge path); the canvas then draws the path as it is.
constexpr double kMaxSegments = 1e6;

// Our own jitter: a 32-bit linear congruential sequence, integer arithmetic
// only, so every machine draws the same shake from the same seed.
class Jitter {
public:
    explicit Jitter(uint32_t seed) : fState(seed * 2654435761u + 0x9E3779B9u) {}

    // Uniform in [-1, 1).
    float next() {
        fState = fState * 1664525u + 1013904223u;
        return float(fState >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }

private:
    uint32_t fState;
};

class DiscreteEffect final : public SkPathEffect {
public:
    DiscreteEffect(float segLength, float deviation, uint32_t seed)
        : fSegLength(segLength), fDeviation(std::fabs(deviation)), fSeed(seed) {}

    bool filterPath(SkPath* dst, const SkPath& src, SkScalar resScale) const override {
        std::vector<FlatContour> contours;
        if (!flattenContours(src, false, resScale, 0, &contours)) return false;
        double segments = 0;
        for (const FlatContour& contour : contours) segments += contour.length() / fSegLength + 1;
        if (segments > kMaxSegments) return false;

        SkPath result(src.getFillType());
        Jitter jitter(fSeed);
        for (const FlatContour& contour : contours) {
            const double length = contour.length();
            if (!(length > 0)) continue;
            const int count = std::max(1, int(std::lround(length / fSegLength)));
            const double step = length / count;
            result.moveTo(contour.points.front());
            for (int i = 1; i < count; ++i) {
                SkVector tangent;
                SkPoint p = contour.pointAt(i * step, &tangent);
                const float offset = fDeviation * jitter.next();
                p.offset(-tangent.fY * offset, tangent.fX * offset);
                result.lineTo(p);
            }
            if (contour.closed) {
                result.close();
            } else {
                result.lineTo(contour.points.back());
            }
        }
        *dst = std::move(result);
        return true;
    }

private:
    float fSegLength;
    float fDeviation;
    uint32_t fSeed;
};

} // namespace

sk_sp<SkPathEffect> SkDiscretePathEffect::Make(SkScalar segLength, SkScalar deviation, uint32_t seedAssist) {
    if (!std::isfinite(segLength) || !std::isfinite(deviation) || !(segLength > 0)) return nullptr;
    return sk_sp<SkPathEffect>(new DiscreteEffect(segLength, deviation, seedAssist));
}
