// Shaders: colour sources that paint a shape instead of the paint's colour.
// Made by factories (SkGradientShader); immutable once made, so shareable
// between threads and paints through sk_sp.
#pragma once

#include "core/SkMatrix.h"
#include "core/SkRefCnt.h"

class SkShader : public SkRefCnt {
public:
    // The shader placed through one more matrix: its own local matrix maps
    // shader space first, then localMatrix (total = localMatrix × own).
    virtual sk_sp<SkShader> makeWithLocalMatrix(const SkMatrix& localMatrix) const = 0;
    // True when every colour the shader produces is opaque.
    virtual bool isOpaque() const = 0;

    const SkMatrix& getLocalMatrix() const { return fLocalMatrix; }

protected:
    explicit SkShader(const SkMatrix& localMatrix) : fLocalMatrix(localMatrix) {}

private:
    SkMatrix fLocalMatrix;
};
