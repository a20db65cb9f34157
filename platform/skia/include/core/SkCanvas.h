// Draws into the pixels of a surface (or of caller memory directly) through a
// matrix and a clip, with nested save/restore and offscreen layers.
//
// A canvas belongs to the thread drawing with it. It does not own the pixels.
// Bad geometry (NaN or infinite coordinates, negative sizes, coordinates
// beyond ±4 million device pixels) draws nothing, and a matrix that cannot be
// inverted draws nothing until it is replaced; calls never crash on them.
// Matrices with perspective are drawn by mapping a fine polyline of each shape
// into device space; their strokes keep one width, the stroke width times the
// matrix's mean scale at the origin.
#pragma once

#include "core/SkBlendMode.h"
#include "core/SkColor.h"
#include "core/SkImageInfo.h"
#include "core/SkMatrix.h"
#include "core/SkPoint.h"
#include "core/SkRect.h"
#include "core/SkRefCnt.h"
#include "core/SkSamplingOptions.h"
#include "core/SkTypes.h"

#include <cstddef>
#include <memory>

class GrRecordingContext;
class SkFont;
class SkPaint;
class SkPath;
class SkRRect;
class SkSurface;
class SkSurfaceProps;
class SkTextBlob;
// Defined in SkFontTypes.h with the default (int) underlying type.
enum class SkTextEncoding;

enum class SkClipOp { kDifference, kIntersect };

class SkCanvas {
public:
    enum PointMode {
        kPoints_PointMode,   // each point a dot (round or square by the paint's cap)
        kLines_PointMode,    // each pair of points a separate segment
        kPolygon_PointMode,  // one open polyline through every point
    };

    // A canvas over caller memory (see SkSurface for the formats); null when
    // SkSurface::MakeRasterDirect would refuse the same arguments.
    static std::unique_ptr<SkCanvas> MakeRasterDirect(const SkImageInfo& info, void* pixels, size_t rowBytes,
                                                      const SkSurfaceProps* props = nullptr);

    SkCanvas(const SkCanvas&) = delete;
    SkCanvas& operator=(const SkCanvas&) = delete;
    ~SkCanvas();

    SkImageInfo imageInfo() const;
    // Device pixels of the surface drawn into.
    SkISize getBaseLayerSize() const;
    // Null for raster canvases.
    GrRecordingContext* recordingContext() const;
    // The surface this canvas belongs to; null for a canvas made on its own.
    SkSurface* getSurface() const { return fSurface; }
    // Makes everything drawn so far visible in the pixels.
    void flush();

    // Saves matrix and clip; returns the save count before the call.
    int save();
    // Also starts a transparent offscreen layer (the size of the clip) that
    // restore() composites onto what is under it, with the paint's alpha and
    // blend mode after applying its image filter (a drop shadow, say) under
    // the matrix in force here. bounds is a hint and is not used; may be null.
    int saveLayer(const SkRect* bounds, const SkPaint* paint);
    int saveLayer(const SkRect& bounds, const SkPaint* paint) { return saveLayer(&bounds, paint); }
    // A layer composited at alpha/255 exactly (alpha taken modulo 256).
    int saveLayerAlpha(const SkRect* bounds, U8CPU alpha);
    // alpha in 0..1, rounded to 8 bits as saveLayerAlpha takes it.
    int saveLayerAlphaf(const SkRect* bounds, float alpha);
    // Pops one save (compositing a layer); nothing when only the base remains.
    void restore();
    // 1 with nothing saved.
    int getSaveCount() const;
    // Restores until the count is max(saveCount, 1).
    void restoreToCount(int saveCount);

    void translate(float dx, float dy);
    void scale(float sx, float sy);
    void rotate(float degrees);
    void rotate(float degrees, float px, float py);
    void skew(float sx, float sy);
    // Pre-multiplies the matrix: matrix applies to local coordinates first.
    void concat(const SkMatrix& matrix);
    void setMatrix(const SkMatrix& matrix);
    void resetMatrix();
    SkMatrix getLocalToDeviceAs3x3() const;
    SkMatrix getTotalMatrix() const { return getLocalToDeviceAs3x3(); }

    void clipRect(const SkRect& rect, SkClipOp op, bool doAntiAlias);
    void clipRect(const SkRect& rect, SkClipOp op) { clipRect(rect, op, false); }
    void clipRect(const SkRect& rect, bool doAntiAlias = false) { clipRect(rect, SkClipOp::kIntersect, doAntiAlias); }
    void clipRRect(const SkRRect& rrect, SkClipOp op, bool doAntiAlias);
    void clipRRect(const SkRRect& rrect, SkClipOp op) { clipRRect(rrect, op, false); }
    void clipRRect(const SkRRect& rrect, bool doAntiAlias = false) {
        clipRRect(rrect, SkClipOp::kIntersect, doAntiAlias);
    }
    void clipPath(const SkPath& path, SkClipOp op, bool doAntiAlias);
    void clipPath(const SkPath& path, SkClipOp op) { clipPath(path, op, false); }
    void clipPath(const SkPath& path, bool doAntiAlias = false) { clipPath(path, SkClipOp::kIntersect, doAntiAlias); }
    // Device pixels the clip may touch: the pixels covered by the bounds of
    // every intersected shape (clip-outs do not shrink it).
    SkIRect getDeviceClipBounds() const;
    // The device clip bounds mapped back to local coordinates (empty when the
    // matrix cannot be inverted).
    SkRect getLocalClipBounds() const;
    bool isClipEmpty() const;
    // True when rect (local) certainly lies outside the clip.
    bool quickReject(const SkRect& rect) const;

    // Replaces every pixel inside the clip with color (kSrc).
    void clear(SkColor color);
    void clear(const SkColor4f& color);
    // Fills the clip with color in mode.
    void drawColor(SkColor color, SkBlendMode mode = SkBlendMode::kSrcOver);
    void drawColor(const SkColor4f& color, SkBlendMode mode = SkBlendMode::kSrcOver);
    // Fills the clip with the paint (its style is ignored).
    void drawPaint(const SkPaint& paint);

    void drawRect(const SkRect& rect, const SkPaint& paint);
    void drawIRect(const SkIRect& rect, const SkPaint& paint) { drawRect(SkRect::Make(rect), paint); }
    void drawRRect(const SkRRect& rrect, const SkPaint& paint);
    void drawRoundRect(const SkRect& rect, float rx, float ry, const SkPaint& paint);
    void drawOval(const SkRect& oval, const SkPaint& paint);
    // Nothing for a negative radius.
    void drawCircle(float cx, float cy, float radius, const SkPaint& paint);
    void drawCircle(SkPoint center, float radius, const SkPaint& paint) {
        drawCircle(center.fX, center.fY, radius, paint);
    }
    // Always stroked, whatever the paint's style.
    void drawLine(float x0, float y0, float x1, float y1, const SkPaint& paint);
    void drawLine(SkPoint p0, SkPoint p1, const SkPaint& paint) { drawLine(p0.fX, p0.fY, p1.fX, p1.fY, paint); }
    // Always stroked; an odd point left over in lines mode is ignored. Points
    // mode draws a dot per point: round for round caps, square otherwise.
    void drawPoints(PointMode mode, size_t count, const SkPoint pts[], const SkPaint& paint);
    void drawPoint(float x, float y, const SkPaint& paint);
    void drawPath(const SkPath& path, const SkPaint& paint);

    // Text: glyph outlines filled (or stroked) through this canvas, with the
    // blob's origin at (x, y).
    void drawTextBlob(const SkTextBlob* blob, float x, float y, const SkPaint& paint);
    void drawTextBlob(const sk_sp<SkTextBlob>& blob, float x, float y, const SkPaint& paint) {
        drawTextBlob(blob.get(), x, y, paint);
    }
    void drawSimpleText(const void* text, size_t byteLength, SkTextEncoding encoding, float x, float y,
                        const SkFont& font, const SkPaint& paint);

    struct Impl;

private:
    friend class SkSurface;

    SkCanvas(std::unique_ptr<Impl> impl, SkSurface* surface);
    // Draws pixels of the given format with their top-left corner at (x, y) local.
    void drawPixels(const SkImageInfo& info, const void* pixels, size_t rowBytes, float x, float y,
                    const SkSamplingOptions& sampling, const SkPaint* paint);
    // A text run of a colour bitmap font: each glyph's bitmap at its position.
    void drawColourGlyphs(const SkFont& font, const SkGlyphID glyphs[], const SkPoint positions[], int count,
                          SkPoint origin, const SkPaint& paint);

    std::unique_ptr<Impl> fImpl;
    SkSurface* fSurface = nullptr;
};
