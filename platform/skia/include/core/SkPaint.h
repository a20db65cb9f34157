// How a shape is drawn: colour (or shader), style, stroke geometry, effects and
// blend mode. A value type holding references to shared immutable effects;
// any thread, one writer at a time.
#pragma once

#include "core/SkBlendMode.h"
#include "core/SkColor.h"
#include "core/SkRefCnt.h"
#include "core/SkTypes.h"

#include <optional>

class SkColorSpace;
class SkImageFilter;
class SkMaskFilter;
class SkPathEffect;
class SkShader;

class SkPaint {
public:
    // kStrokeAndFill_Style fills, then strokes: where the two overlap a
    // translucent colour is applied twice.
    enum Style : uint8_t { kFill_Style, kStroke_Style, kStrokeAndFill_Style };
    static constexpr int kStyleCount = kStrokeAndFill_Style + 1;
    enum Cap : uint8_t { kButt_Cap, kRound_Cap, kSquare_Cap, kLast_Cap = kSquare_Cap, kDefault_Cap = kButt_Cap };
    static constexpr int kCapCount = kLast_Cap + 1;
    enum Join : uint8_t { kMiter_Join, kRound_Join, kBevel_Join, kLast_Join = kBevel_Join, kDefault_Join = kMiter_Join };
    static constexpr int kJoinCount = kLast_Join + 1;

    // Opaque black, fill, no anti-aliasing, stroke width 0, miter limit 4, source-over.
    SkPaint();
    explicit SkPaint(const SkColor4f& color, SkColorSpace* colorSpace = nullptr);
    SkPaint(const SkPaint&);
    SkPaint(SkPaint&&) noexcept;
    SkPaint& operator=(const SkPaint&);
    SkPaint& operator=(SkPaint&&) noexcept;
    ~SkPaint();

    void reset() { *this = SkPaint(); }

    bool isAntiAlias() const { return fAntiAlias; }
    void setAntiAlias(bool aa) { fAntiAlias = aa; }
    bool isDither() const { return fDither; }
    void setDither(bool dither) { fDither = dither; }

    Style getStyle() const { return fStyle; }
    // Values outside the enumeration are ignored.
    void setStyle(Style style);
    void setStroke(bool stroke) { fStyle = stroke ? kStroke_Style : kFill_Style; }

    SkColor getColor() const { return fColor.toSkColor(); }
    SkColor4f getColor4f() const { return fColor; }
    void setColor(SkColor color) { fColor = SkColor4f::FromColor(color); }
    // Channels are clamped to 0..1; the colour space is ignored (sRGB assumed).
    void setColor(const SkColor4f& color, SkColorSpace* colorSpace = nullptr);
    void setColor4f(const SkColor4f& color, SkColorSpace* colorSpace = nullptr) { setColor(color, colorSpace); }
    void setARGB(U8CPU a, U8CPU r, U8CPU g, U8CPU b) { setColor(SkColorSetARGB(a, r, g, b)); }

    float getAlphaf() const { return fColor.fA; }
    // The 8-bit alpha, rounded to nearest.
    uint8_t getAlpha() const { return uint8_t(SkColorGetA(getColor())); }
    // Keeps the colour channels; alpha clamped to 0..1 (NaN becomes 0).
    void setAlphaf(float alpha);
    void setAlpha(U8CPU alpha) { setAlphaf(float(alpha & 0xFF) * (1.0f / 255.0f)); }

    // 0 is a hairline: one device pixel wide whatever the transform.
    float getStrokeWidth() const { return fStrokeWidth; }
    // Negative or non-finite widths are ignored.
    void setStrokeWidth(float width);
    float getStrokeMiter() const { return fStrokeMiter; }
    // Negative or non-finite limits are ignored.
    void setStrokeMiter(float miter);
    Cap getStrokeCap() const { return fCap; }
    void setStrokeCap(Cap cap);
    Join getStrokeJoin() const { return fJoin; }
    void setStrokeJoin(Join join);

    SkShader* getShader() const { return fShader.get(); }
    sk_sp<SkShader> refShader() const;
    void setShader(sk_sp<SkShader> shader);
    SkPathEffect* getPathEffect() const { return fPathEffect.get(); }
    sk_sp<SkPathEffect> refPathEffect() const;
    void setPathEffect(sk_sp<SkPathEffect> pathEffect);
    SkMaskFilter* getMaskFilter() const { return fMaskFilter.get(); }
    sk_sp<SkMaskFilter> refMaskFilter() const;
    void setMaskFilter(sk_sp<SkMaskFilter> maskFilter);
    SkImageFilter* getImageFilter() const { return fImageFilter.get(); }
    sk_sp<SkImageFilter> refImageFilter() const;
    void setImageFilter(sk_sp<SkImageFilter> imageFilter);

    // The blend mode (source-over unless set); every mode is a plain mode here,
    // so the optional always holds one and the default is never used.
    std::optional<SkBlendMode> asBlendMode() const { return fBlendMode; }
    SkBlendMode getBlendMode_or(SkBlendMode) const { return fBlendMode; }
    bool isSrcOver() const { return fBlendMode == SkBlendMode::kSrcOver; }
    void setBlendMode(SkBlendMode mode) { fBlendMode = mode; }

    // True when drawing with this paint can change no pixel (transparent source-over, say).
    bool nothingToDraw() const;

    friend bool operator==(const SkPaint& a, const SkPaint& b);
    friend bool operator!=(const SkPaint& a, const SkPaint& b) { return !(a == b); }

private:
    sk_sp<SkPathEffect> fPathEffect;
    sk_sp<SkShader> fShader;
    sk_sp<SkMaskFilter> fMaskFilter;
    sk_sp<SkImageFilter> fImageFilter;
    SkColor4f fColor{0, 0, 0, 1};
    float fStrokeWidth = 0;
    float fStrokeMiter = 4;
    SkBlendMode fBlendMode = SkBlendMode::kSrcOver;
    Style fStyle = kFill_Style;
    Cap fCap = kButt_Cap;
    Join fJoin = kMiter_Join;
    bool fAntiAlias = false;
    bool fDither = false;
};
