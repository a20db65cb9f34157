// Points and vectors in float and integer coordinates. Plain values: any thread.
#pragma once

#include "core/SkTypes.h"

#include <cmath>

// Holds a pair of coordinates, as integers or floats, and does the vector arithmetic on the float
// pair, which serves as both point and vector. Operations either change the object in place or
// return a new value, and the length, dot and cross members forward to static functions on
// explicit operands. Both types are aggregates that default to (0, 0), so brace initialisation
// such as {x, y} works throughout.
struct SkIPoint {
    int32_t fX = 0, fY = 0;

    static constexpr SkIPoint Make(int32_t x, int32_t y) { return {x, y}; }
    int32_t x() const { return fX; }
    int32_t y() const { return fY; }
    bool operator==(const SkIPoint&) const = default;
};

struct SkPoint {
    float fX = 0, fY = 0;

    static constexpr SkPoint Make(float x, float y) { return {x, y}; }

    float x() const { return fX; }
    float y() const { return fY; }
    void set(float x, float y) {
        fX = x;
        fY = y;
    }
    void offset(float dx, float dy) {
        fX += dx;
        fY += dy;
    }
    // Negative zero counts as zero; a NaN coordinate does not.
    bool isZero() const { return fX == 0 && fY == 0; }
    bool isFinite() const { return std::isfinite(fX) && std::isfinite(fY); }
    bool equals(float x, float y) const { return fX == x && fY == y; }

    static float Length(float x, float y) { return std::hypot(x, y); }
    float length() const { return Length(fX, fY); }
    float distanceToOrigin() const { return length(); }
    static float Distance(const SkPoint& a, const SkPoint& b) { return Length(a.fX - b.fX, a.fY - b.fY); }
    static float DotProduct(const SkPoint& a, const SkPoint& b) { return a.fX * b.fX + a.fY * b.fY; }
    // The sign gives the turn from a to b: (1, 0) with (0, 1) gives 1, the reverse order gives -1,
    // and parallel vectors give 0.
    static float CrossProduct(const SkPoint& a, const SkPoint& b) { return a.fX * b.fY - a.fY * b.fX; }
    float dot(const SkPoint& v) const { return DotProduct(*this, v); }
    float cross(const SkPoint& v) const { return CrossProduct(*this, v); }

    // Scales to unit length; false (and the vector zeroed) when it has no direction.
    bool normalize() { return setLength(1.0f); }
    // Scales by length / current length, in double so that squaring large or tiny floats neither
    // overflows nor vanishes. For (3, 4) and length 10, len is 5 and k is 2, giving (6, 8). A
    // negative length reverses the direction.
    bool setLength(float length) {
        double len = std::hypot(double(fX), double(fY));
        // Written as !(len > 0) so that a NaN length fails here too, not just zero.
        if (!(len > 0) || !std::isfinite(len)) {
            fX = fY = 0;
            return false;
        }
        double k = length / len;
        fX = float(fX * k);
        fY = float(fY * k);
        return true;
    }
    void scale(float s) {
        fX *= s;
        fY *= s;
    }
    void negate() {
        fX = -fX;
        fY = -fY;
    }

    SkPoint operator-() const { return {-fX, -fY}; }
    SkPoint& operator+=(const SkPoint& v) {
        fX += v.fX;
        fY += v.fY;
        return *this;
    }
    SkPoint& operator-=(const SkPoint& v) {
        fX -= v.fX;
        fY -= v.fY;
        return *this;
    }
    SkPoint operator*(float s) const { return {fX * s, fY * s}; }
    SkPoint& operator*=(float s) {
        fX *= s;
        fY *= s;
        return *this;
    }
    friend SkPoint operator+(const SkPoint& a, const SkPoint& b) { return {a.fX + b.fX, a.fY + b.fY}; }
    friend SkPoint operator-(const SkPoint& a, const SkPoint& b) { return {a.fX - b.fX, a.fY - b.fY}; }
    // Exact comparison with no tolerance: a point with a NaN coordinate is unequal even to itself.
    bool operator==(const SkPoint&) const = default;
};

using SkVector = SkPoint;
