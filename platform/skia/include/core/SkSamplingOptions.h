// How an image or surface is sampled when drawn: nearest pixel (the default)
// or bilinear; with mipmaps, no minified level is built, but Cairo's
// minifying filter averages what each pixel covers.
// Plain values: any thread.
#pragma once

enum class SkFilterMode { kNearest, kLinear, kLast = kLinear };
enum class SkMipmapMode { kNone, kNearest, kLinear, kLast = kLinear };

struct SkSamplingOptions {
    SkFilterMode filter = SkFilterMode::kNearest;
    SkMipmapMode mipmap = SkMipmapMode::kNone;

    constexpr SkSamplingOptions() = default;
    constexpr explicit SkSamplingOptions(SkFilterMode f, SkMipmapMode m = SkMipmapMode::kNone)
        : filter(f), mipmap(m) {}

    bool operator==(const SkSamplingOptions&) const = default;
};
