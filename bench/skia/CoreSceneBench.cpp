// A window-sized editor scene (1104 × 808: panels with blurred shadows,
// gradient boxes, knobs with arcs, a response curve, hairline grid) drawn
// through the 2D layer and through plain Cairo calls with the same blur kernel,
// so the layer's own overhead per frame is known. Time per iteration is the
// time per frame, in milliseconds.

#include "core/SkCanvas.h"
#include "core/SkMaskFilter.h"
#include "core/SkPaint.h"
#include "core/SkPath.h"
#include "core/SkRRect.h"
#include "core/SkSurface.h"
#include "effects/BlurKernels.h"
#include "effects/SkBlurMask.h"
#include "effects/SkGradientShader.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace
{
// Draws one fixed scene into a 32-bit raster buffer by two routes and times each as a whole frame.
// Both routes read the same scene data, built once, and paint in the same order: background,
// panels over their shadows, grid, boxes, knobs, then the curve and the area under it. The
// difference between the two times is meaningful only while both routes paint the same shapes with
// the same sizes and colours, so a change to one must be made in the other.
constexpr int kWidth = 1104, kHeight = 808;

struct Box
{
    SkRect rect;
    float radius;
    SkColor top, bottom;
};

struct Knob
{
    float cx, cy, r, value;
};

struct Scene
{
    std::vector<SkRect> panels;  // each with a blurred shadow
    std::vector<Box> boxes;
    std::vector<Knob> knobs;
    std::vector<SkPoint> curve;
    // One sigma for both routes, so the blur works equally hard in each.
    float shadowSigma = SkBlurMask::ConvertRadiusToSigma(10);
};

Scene makeScene()
{
    Scene s;
    s.panels = {SkRect::MakeXYWH(24, 24, 1056, 120), SkRect::MakeXYWH(24, 168, 700, 616),
                SkRect::MakeXYWH(748, 168, 332, 616)};
    // Colours stay within a byte over the whole grid: red ends at 80 + 10 * 11 = 190 and blue at
    // 160 - 8 * 7 = 104. More rows or columns must keep that range.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col)
            s.boxes.push_back({SkRect::MakeXYWH(40 + col * 56.0f, 190 + row * 24.0f, 50, 18), 4,
                               SkColorSetARGB(255, 80 + 10 * col, 90, 160 - 8 * row), 0xFF20242C});
    // Values step through 0, 0.1 up to 1 and start again: row 2, column 0 gives 10 % 11 = 10, so
    // 1.0, and the next knob gives 11 % 11 = 0. Both end positions are therefore drawn.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 5; ++col)
            s.knobs.push_back({790 + col * 62.0f, 210 + row * 90.0f, 22, float((row * 5 + col) % 11) / 10});
    // 401 points from x = 48 to x = 688: a sine around y = 620 whose swing of at most 70 is
    // largest near n = 200 and fades towards both ends.
    for (int n = 0; n <= 400; ++n)
    {
        float x = 48 + n * 1.6f;
        s.curve.push_back({x, float(620 + 70 * std::sin(n * 0.035f) * std::exp(-std::pow((n - 200) / 140.0f, 2)))});
    }
    return s;
}

const Scene& scene()
{
    // Built on the first call and shared from then on, so later frames do not pay for it.
    static const Scene s = makeScene();
    return s;
}

// ---- through the layer

void drawWithLayer(SkCanvas* canvas)
{
    const Scene& s = scene();
    canvas->clear(0xFF15181D);
    SkPaint shadow;
    shadow.setAntiAlias(true);
    shadow.setColor(0x99000000);
    shadow.setMaskFilter(SkMaskFilter::MakeBlur(kNormal_SkBlurStyle, s.shadowSigma));
    SkPaint panel;
    panel.setAntiAlias(true);
    panel.setColor(0xFF262B33);
    for (const SkRect& r : s.panels)
    {
        // The shadow lies 4 pixels lower and goes first, so that the panel covers all but its rim.
        canvas->drawRRect(SkRRect::MakeRectXY(r.makeOffset(0, 4), 8, 8), shadow);
        canvas->drawRRect(SkRRect::MakeRectXY(r, 8, 8), panel);
    }
    SkPaint grid;
    grid.setAntiAlias(true);
    grid.setStyle(SkPaint::kStroke_Style);
    // Width 0 means a hairline, one device pixel wide; the Cairo route asks for a width of 1 to
    // match.
    grid.setStrokeWidth(0);
    grid.setColor(0x40FFFFFF);
    for (int n = 0; n < 40; ++n)
    {
        canvas->drawLine(40, 410 + n * 9.0f, 708, 410 + n * 9.0f, grid);
        canvas->drawLine(40 + n * 17.0f, 410, 40 + n * 17.0f, 770, grid);
    }
    SkPaint box;
    box.setAntiAlias(true);
    for (const Box& b : s.boxes)
    {
        // The gradient line is vertical, so only y decides the colour and x can be 0 for each box.
        const SkPoint pts[2] = {{0, b.rect.fTop}, {0, b.rect.fBottom}};
        const SkColor colors[2] = {b.top, b.bottom};
        // A new shader for every box and frame is part of the measured cost, as the new pattern is
        // in the Cairo route.
        box.setShader(SkGradientShader::MakeLinear(pts, colors, nullptr, 2, SkTileMode::kClamp));
        canvas->drawRRect(SkRRect::MakeRectXY(b.rect, b.radius, b.radius), box);
    }
    SkPaint track;
    track.setAntiAlias(true);
    track.setStyle(SkPaint::kStroke_Style);
    track.setStrokeWidth(3);
    track.setStrokeCap(SkPaint::kRound_Cap);
    SkPaint body;
    body.setAntiAlias(true);
    for (const Knob& k : s.knobs)
    {
        const SkRect oval = SkRect::MakeLTRB(k.cx - k.r, k.cy - k.r, k.cx + k.r, k.cy + k.r);
        body.setColor(0xFF394150);
        canvas->drawCircle(k.cx, k.cy, k.r - 5, body);
        SkPath arc;
        // Degrees run clockwise from the positive x axis because y points down: the track starts
        // at the lower left (135) and ends at the lower right (135 + 270 = 405, that is 45).
        arc.addArc(oval, 135, 270);
        track.setColor(0xFF4A5261);
        canvas->drawPath(arc, track);
        SkPath value;
        value.addArc(oval, 135, 270 * k.value);
        track.setColor(0xFF4FC3F7);
        canvas->drawPath(value, track);
        canvas->save();
        // Turning about the knob's centre lets the tick be drawn as a level line to the right of
        // it. A value of 0.5 gives 135 + 135 = 270 degrees, straight up. Without the save and
        // restore the turns would add up from knob to knob.
        canvas->rotate(135 + 270 * k.value, k.cx, k.cy);
        track.setColor(0xFFFFFFFF);
        canvas->drawLine(k.cx + k.r - 14, k.cy, k.cx + k.r - 7, k.cy, track);
        canvas->restore();
    }
    SkPath curve;
    curve.moveTo(s.curve[0]);
    for (size_t n = 1; n < s.curve.size(); ++n)
        curve.lineTo(s.curve[n]);
    SkPaint line;
    line.setAntiAlias(true);
    line.setStyle(SkPaint::kStroke_Style);
    line.setStrokeWidth(2);
    line.setStrokeJoin(SkPaint::kRound_Join);
    line.setColor(0xFFFFC857);
    canvas->drawPath(curve, line);
    // The area is a copy, closed down to y = 700, because the stroked curve must stay open.
    SkPath area = curve;
    area.lineTo(s.curve.back().fX, 700).lineTo(s.curve[0].fX, 700).close();
    SkPaint fill;
    fill.setAntiAlias(true);
    fill.setColor(0x30FFC857);
    canvas->drawPath(area, fill);
}

// ---- plain Cairo, the same shapes

void roundedRect(cairo_t* cr, const SkRect& r, double radius)
{
    // Drops any current point; otherwise the first arc would be joined to it by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.fRight - radius, r.fTop + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.fRight - radius, r.fBottom - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.fLeft + radius, r.fBottom - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.fLeft + radius, r.fTop + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, SkColor c)
{
    cairo_set_source_rgba(cr, SkColorGetR(c) / 255.0, SkColorGetG(c) / 255.0, SkColorGetB(c) / 255.0,
                          SkColorGetA(c) / 255.0);
}

void blurredRoundedRect(cairo_t* cr, const SkRect& r, double radius, float sigma, SkColor color)
{
    // Room for the blur to spread to three sigmas on each side, beyond which a Gaussian is almost
    // nil. With sigma 6 the pad is 18, and a rectangle from x = 24 to 1080 gives x0 = 6 and w =
    // 1092.
    const int pad = int(std::ceil(3 * sigma));
    const int x0 = int(std::floor(r.fLeft)) - pad, y0 = int(std::floor(r.fTop)) - pad;
    const int w = int(std::ceil(r.fRight)) + pad - x0, h = int(std::ceil(r.fBottom)) + pad - y0;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* m = cairo_create(mask);
    // Moves the mask's corner (x0, y0) to its pixel (0, 0), so the shape can keep its scene
    // coordinates.
    cairo_translate(m, -x0, -y0);
    roundedRect(m, r, radius);
    cairo_fill(m);
    cairo_destroy(m);
    // The pixels are about to be changed behind Cairo's back: flush first so that the fill has
    // reached them, and mark them dirty afterwards so that Cairo does not use stale contents. The
    // row step comes from Cairo, which may pad rows beyond w.
    cairo_surface_flush(mask);
    blurAlphaMask(cairo_image_surface_get_data(mask), w, h, cairo_image_surface_get_stride(mask), sigma, sigma);
    cairo_surface_mark_dirty(mask);
    setColor(cr, color);
    cairo_mask_surface(cr, mask, x0, y0);
    cairo_surface_destroy(mask);
}

void drawWithCairo(cairo_t* cr)
{
    const Scene& s = scene();
    // SOURCE replaces the last frame's pixels instead of blending with them, like the layer's
    // clear; the shapes then need OVER for their translucent colours.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setColor(cr, 0xFF15181D);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (const SkRect& r : s.panels)
    {
        blurredRoundedRect(cr, r.makeOffset(0, 4), 8, s.shadowSigma, 0x99000000);
        roundedRect(cr, r, 8);
        setColor(cr, 0xFF262B33);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 1);
    setColor(cr, 0x40FFFFFF);
    for (int n = 0; n < 40; ++n)
    {
        cairo_move_to(cr, 40, 410 + n * 9.0);
        cairo_line_to(cr, 708, 410 + n * 9.0);
        cairo_stroke(cr);
        cairo_move_to(cr, 40 + n * 17.0, 410);
        cairo_line_to(cr, 40 + n * 17.0, 770);
        cairo_stroke(cr);
    }
    for (const Box& b : s.boxes)
    {
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, b.rect.fTop, 0, b.rect.fBottom);
        for (auto [offset, c] : {std::pair{0.0, b.top}, std::pair{1.0, b.bottom}})
            cairo_pattern_add_color_stop_rgba(gradient, offset, SkColorGetR(c) / 255.0, SkColorGetG(c) / 255.0,
                                              SkColorGetB(c) / 255.0, SkColorGetA(c) / 255.0);
        cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
        cairo_set_source(cr, gradient);
        roundedRect(cr, b.rect, b.radius);
        cairo_fill(cr);
        // The context holds its own reference to the pattern until another source is set, so this
        // only gives up ours.
        cairo_pattern_destroy(gradient);
    }
    cairo_set_line_width(cr, 3);
    // Round caps are for the knobs alone and go back to butt before the curve.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double start = 135 * M_PI / 180;
    for (const Knob& k : s.knobs)
    {
        setColor(cr, 0xFF394150);
        cairo_arc(cr, k.cx, k.cy, k.r - 5, 0, 2 * M_PI);
        cairo_fill(cr);
        setColor(cr, 0xFF4A5261);
        cairo_arc(cr, k.cx, k.cy, k.r, start, start + 1.5 * M_PI);
        cairo_stroke(cr);
        setColor(cr, 0xFF4FC3F7);
        cairo_arc(cr, k.cx, k.cy, k.r, start, start + 1.5 * M_PI * k.value);
        cairo_stroke(cr);
        cairo_save(cr);
        // Translate before rotate, so the turn is about the knob's centre; the tick then runs from
        // 8 to 15 along the turned x axis for a radius of 22.
        cairo_translate(cr, k.cx, k.cy);
        cairo_rotate(cr, start + 1.5 * M_PI * k.value);
        setColor(cr, 0xFFFFFFFF);
        cairo_move_to(cr, k.r - 14, 0);
        cairo_line_to(cr, k.r - 7, 0);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2);
    setColor(cr, 0xFFFFC857);
    cairo_move_to(cr, s.curve[0].fX, s.curve[0].fY);
    for (size_t n = 1; n < s.curve.size(); ++n)
        cairo_line_to(cr, s.curve[n].fX, s.curve[n].fY);
    // Keeps the path after stroking, so the next lines can extend the same curve into the filled
    // area.
    cairo_stroke_preserve(cr);
    cairo_line_to(cr, s.curve.back().fX, 700);
    cairo_line_to(cr, s.curve[0].fX, 700);
    cairo_close_path(cr);
    setColor(cr, 0x30FFC857);
    cairo_fill(cr);
}

void BM_SceneThroughLayer(benchmark::State& state)
{
    // The surface draws straight into this buffer, which is declared first so that it outlives the
    // surface.
    std::vector<std::uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    auto surface = SkSurface::MakeRasterDirect(SkImageInfo::MakeN32Premul(kWidth, kHeight), pixels.data(),
                                               size_t(kWidth) * 4);
    for (auto _ : state)
    {
        drawWithLayer(surface->getCanvas());
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_SceneThroughLayer)->Unit(benchmark::kMillisecond);

void BM_SceneThroughPlainCairo(benchmark::State& state)
{
    std::vector<std::uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, kWidth, kHeight, kWidth * 4);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state)
    {
        // Gives every frame the same starting state; the round join and line width set for the
        // curve would otherwise carry over into the next frame.
        cairo_save(cr);
        drawWithCairo(cr);
        cairo_restore(cr);
        // Completes pending drawing into the buffer within the timed part.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(pixels.data());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_SceneThroughPlainCairo)->Unit(benchmark::kMillisecond);
}  // namespace
