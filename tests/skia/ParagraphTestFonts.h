// Paragraph tests' fonts: a collection whose asset manager holds the faces
// the tests name ("Test Sans" = DejaVu Sans, "Test Figures" = Inter), with
// the system's manager behind it for fallback, and a one-call paragraph maker.
#pragma once

#include "core/SkFontMgr.h"
#include "core/SkTypeface.h"
#include "modules/skparagraph/FontCollection.h"
#include "modules/skparagraph/Paragraph.h"
#include "modules/skparagraph/ParagraphBuilder.h"
#include "modules/skparagraph/TypefaceFontProvider.h"

#include <memory>
#include <string>

namespace mrv::test {

inline constexpr const char* kTestSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kTestFiguresPath = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";

inline sk_sp<::skia::textlayout::FontCollection> makeTestFontCollection(bool fallback = true) {
    auto provider = sk_make_sp<::skia::textlayout::TypefaceFontProvider>();
    provider->registerTypeface(SkTypeface::MakeFromFile(kTestSansPath), SkString("Test Sans"));
    provider->registerTypeface(SkTypeface::MakeFromFile(kTestFiguresPath), SkString("Test Figures"));
    auto collection = sk_make_sp<::skia::textlayout::FontCollection>();
    collection->setAssetFontManager(provider);
    collection->setDefaultFontManager(SkFontMgr::RefDefault());
    if (!fallback) {
        collection->disableFontFallback();
    }
    return collection;
}

inline ::skia::textlayout::TextStyle testTextStyle(float size = 20, const char* family = "Test Sans") {
    ::skia::textlayout::TextStyle style;
    style.setFontFamilies({SkString(family)});
    style.setFontSize(size);
    style.setColor(0xFF000000);
    return style;
}

// A paragraph of one text in one style, laid out at width.
inline std::unique_ptr<::skia::textlayout::Paragraph> makeParagraph(
    const std::string& utf8, float width, ::skia::textlayout::ParagraphStyle paragraphStyle = {},
    const ::skia::textlayout::TextStyle& textStyle = testTextStyle(),
    sk_sp<::skia::textlayout::FontCollection> fonts = makeTestFontCollection()) {
    paragraphStyle.setTextStyle(textStyle);
    auto builder = ::skia::textlayout::ParagraphBuilder::make(paragraphStyle, std::move(fonts));
    builder->addText(utf8.data(), utf8.size());
    auto paragraph = builder->Build();
    paragraph->layout(width);
    return paragraph;
}

}  // namespace mrv::test
